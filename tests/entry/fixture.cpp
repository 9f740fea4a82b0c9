/*
 * Feeds the entry form from a scripted keyboard and lets a test look at what it left behind, in
 * the chain between head and tail and on the console screen.
 */
#include "fixture.h"

#include "toolkit/beep.h"

namespace {

// Sorted by prefix, as the bureau list reader leaves it.
cpx prefixes[] = {
    {"DA", "DL"}, {"DJ", "DL"}, {"DK", "DL"}, {"DL", "DL"}, {"K", "K"}, {"KH6", "^KH6"}, {"N", "K"}, {"W", "K"},
};

}  // namespace

entry_test::entry_test() : table(prefixes) {}

void entry_test::run() {
  EXPECT_EQ(enterq(), 0);
  // Keys left over would mean that the form returned before the script was through, even with a
  // result of 0.
  EXPECT_EQ(keys.left(), 0u) << "keys left unread";
}

void entry_test::run_until_keys_end() { EXPECT_THROW(enterq(), keys_exhausted); }

std::vector<const qsl*> entry_test::chain() {
  std::vector<const qsl*> recs;
  for (const qsl* r = head->next; r != tail; r = r->next) recs.push_back(r);
  return recs;
}

std::pair<int, int> entry_test::cursor() { return {con_screen().curx, con_screen().cury}; }

std::pair<int, int> entry_test::at(int fld) { return {qentdat[fld].x, qentdat[fld].y}; }

std::string qsorow(const std::vector<std::string>& values) {
  std::string keys;
  for (const std::string& v : values) keys += v + "\r";
  return keys;
}

std::string emptyrow() { return std::string(7, '\r'); }
