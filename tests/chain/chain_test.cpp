// The QSL record chain: its fixed records, its order, the marker checks
// of store and the memory reserve.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "labrix/chain/chain.h"
#include "labrix/chain/chainindex.h"
#include "labrix/chain/route.h"
#include "support/harness.h"

namespace {

// A record with a key and a call, not yet stored.  With junk, the bytes
// after each text's NUL are not zero (a record as a caller may leave it).
qsl* chain_test_rec(const std::string& cty, const std::string& call, bool junk = false) {
  qsl* r = newrec(4);
  EXPECT_NE(r, nullptr);
  if (!r) return nullptr;
  if (junk) {
    std::memset(r->cty, 0xfe, sizeof r->cty);
    std::memset(r->call, 'Z', sizeof r->call);
  }
  // A value as long as its field fills it without a NUL.
  std::memcpy(r->cty, cty.c_str(), std::min(cty.size() + 1, sizeof r->cty));
  std::memcpy(r->call, call.c_str(), std::min(call.size() + 1, sizeof r->call));
  return r;
}

// Stores a record with a key and a call.
qsl* chain_test_put(const std::string& cty, const std::string& call) {
  qsl* r = chain_test_rec(cty, call);
  if (r) store(r);
  return r;
}

class chain_test : public chain_fixture {
 protected:
  // Stores a record with a key, a call and a tag in q1.
  static qsl* put(const std::string& cty, const std::string& call, const std::string& tag = "") {
    qsl* r = newrec(4);
    EXPECT_NE(r, nullptr);
    if (!r) return nullptr;
    std::strcpy(r->cty, cty.c_str());
    std::strcpy(r->call, call.c_str());
    std::strcpy(r->q1, tag.c_str());
    r->q2[0] = r->q3[0] = r->q4[0] = '\0';
    store(r);
    return r;
  }

  // The records between head and tail as "cty call" (tag after a "#").
  static std::vector<std::string> walk() {
    std::vector<std::string> out;
    for (const qsl* r = head->next; r != tail; r = r->next) {
      std::string s = std::string(r->cty) + " " + r->call;
      if (r->q1[0] && r != sep) s += std::string("#") + r->q1;
      out.push_back(s);
    }
    return out;
  }

  // True when following last from tail gives the walk backwards.
  static bool links_agree() {
    std::vector<const qsl*> fwd, bwd;
    for (const qsl* r = head; r; r = r->next) fwd.push_back(r);
    for (const qsl* r = tail; r; r = r->last) bwd.push_back(r);
    std::reverse(bwd.begin(), bwd.end());
    return fwd == bwd && fwd.front() == head && fwd.back() == tail;
  }
};

TEST_F(chain_test, after_start_up) {
  EXPECT_EQ(totrec, 0);
  EXPECT_STREQ(head->call, "HEAD");
  EXPECT_STREQ(head->cty, "0");
  EXPECT_STREQ(tail->call, "TAIL");
  EXPECT_STREQ(tail->cty, "~~~");
  EXPECT_EQ(head->last, nullptr);
  EXPECT_EQ(head->next, sep);
  EXPECT_EQ(sep->next, tail);
  EXPECT_EQ(tail->next, nullptr);
  EXPECT_STREQ(sep->call, "NO BUREAU!");
  EXPECT_STREQ(sep->cty, "^");
  EXPECT_STREQ(sep->q1, "********************************");
  EXPECT_STREQ(sep->q2, "No QSL bureaus exist or could be");
  EXPECT_STREQ(sep->q3, "found for the following QSOs:");
  EXPECT_STREQ(sep->q4, "********************************");
  for (const qsl* r : {head, sep, tail}) EXPECT_EQ(r->ck, 1234);
  EXPECT_TRUE(links_agree());
}

struct ordercase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> stored;  // key, call
  std::vector<std::string> want;                            // the walk
};

const ordercase ordercases[] = {
    {"groups and keys",
     {{"^^^", "A1"}, {"DL", "DL1ABC"}, {"^ZS", "ZS6A"}, {"^DL", "X"}, {"^9A", "9A1A"}, {"3A", "3A2B"}, {"DL1", "C"}},
     {"3A 3A2B", "DL DL1ABC", "DL1 C", "^ NO BUREAU!", "^9A 9A1A", "^DL X", "^ZS ZS6A", "^^^ A1"}},
    {"keys around the separator",
     {{"_", "A"}, {"]", "A"}, {"^", "Z"}, {"^", "A"}, {"^", "NO BUREAU!"}, {"~~~", "A"}, {"\xC4", "A"}, {"a", "A"}},
     {"] A", "^ A", "^ NO BUREAU!", "^ NO BUREAU!", "^ Z", "_ A", "a A", "~~~ A", "\xC4 A"}},
    {"calls within a key",
     {{"K", "W9ABC"}, {"K", "W9AB"}, {"K", ""}, {"K", "K1ABC"}, {"K", "W9ABC/P"}, {"K", "\xC4"}},
     {"K ", "K K1ABC", "K W9AB", "K W9ABC", "K W9ABC/P", "K \xC4", "^ NO BUREAU!"}},
    {"empty call first in the no-bureau group",
     {{"^DL", "DL1A"}, {"^DL", ""}, {"^^^", ""}},
     {"^ NO BUREAU!", "^DL ", "^DL DL1A", "^^^ "}},
    {"only bureau calls", {{"DL", "A"}, {"G", "B"}}, {"DL A", "G B", "^ NO BUREAU!"}},
};

TEST_F(chain_test, store_keeps_the_order) {
  for (const ordercase& c : ordercases) {
    SCOPED_TRACE(c.name);
    chain_reset();
    initchn();
    mksep();
    for (const auto& [cty, call] : c.stored) put(cty, call);
    EXPECT_EQ(walk(), c.want);
    EXPECT_EQ(totrec, static_cast<int>(c.stored.size()));
    EXPECT_TRUE(links_agree());
  }
}

TEST_F(chain_test, equal_records_stay_in_the_order_stored) {
  put("DL", "DL1ABC", "1");
  put("DL", "DL1ABD", "x");
  put("DL", "DL1ABC", "2");
  put("DL", "DL1AB", "y");
  put("DL", "DL1ABC", "3");
  put("^^^", "W9ABC/MM", "1");
  put("^^^", "W9ABC/MM", "2");
  EXPECT_EQ(walk(), (std::vector<std::string>{"DL DL1AB#y", "DL DL1ABC#1", "DL DL1ABC#2", "DL DL1ABC#3", "DL DL1ABD#x",
                                              "^ NO BUREAU!", "^^^ W9ABC/MM#1", "^^^ W9ABC/MM#2"}));
  EXPECT_EQ(totrec, 7);
}

struct refrec {
  std::string cty, call;
  const qsl* rec;
};

// The routing call of a reference record's call (its fourth line empty).
std::string homeof(const std::string& call) {
  char home[12];
  homecall(call.data(), call.size(), home);
  return home;
}

// Orders reference records as the chain does: key, then routing call,
// then call.
bool refbefore(const refrec& a, const refrec& b) {
  if (int c = std::strcmp(a.cty.c_str(), b.cty.c_str())) return c < 0;
  if (int c = homeof(a.call).compare(homeof(b.call))) return c < 0;
  return std::strcmp(a.call.c_str(), b.call.c_str()) < 0;
}

// n random keys and calls from small alphabets, so that ties abound.
std::vector<refrec> randomrecs(int n, unsigned seed) {
  const char* const ctys[] = {"DL", "DL1", "D", "3A", "K", "^", "^DL", "^9A", "^^^", "^^", "]", "_", "~~~"};
  std::mt19937 rng(seed);
  std::vector<refrec> out;
  for (int i = 0; i < n; ++i) {
    std::string call;
    for (int len = static_cast<int>(rng() % 4); len > 0; --len) call += "AB1/"[rng() % 4];
    if (rng() % 50 == 0) call = "NO BUREAU!";
    out.push_back({ctys[rng() % std::size(ctys)], call, nullptr});
  }
  return out;
}

// Checks that the chain holds the records where a stable sort on key and
// call puts them (the separator first among its equals), with links that
// agree both ways and every marker intact.
void holds(const std::vector<refrec>& recs) {
  std::vector<refrec> want{{"^", "NO BUREAU!", sep}};
  want.insert(want.end(), recs.begin(), recs.end());
  std::stable_sort(want.begin(), want.end(), refbefore);
  EXPECT_EQ(totrec, static_cast<int>(recs.size()));
  std::size_t i = 0;
  for (const qsl* r = head->next; r != tail; r = r->next, ++i) {
    ASSERT_LT(i, want.size());
    ASSERT_EQ(r, want[i].rec) << i;
    ASSERT_EQ(r->ck, 1234);
    ASSERT_EQ(r->next->last, r);
  }
  EXPECT_EQ(i, want.size());
  for (const qsl* r = tail->last; r != head; r = r->last) ASSERT_EQ(r, want[--i].rec);
  EXPECT_EQ(i, 0u);
}

// Stores the records in the order given and checks the chain.
void agrees(std::vector<refrec> recs) {
  for (refrec& r : recs) r.rec = chain_test_put(r.cty, r.call);
  holds(recs);
}

// Hands the records over in the order given, the i-th by how(i): stored
// (0), gathered (1), or gathered and then settled (2), after room was
// made for room of them, and checks the chain after a last settle; the
// records with their places.
std::vector<refrec> agrees_gathered(std::vector<refrec> recs, int (*how)(std::size_t i), std::size_t room = 0) {
  if (room) gather_room(room);
  for (std::size_t i = 0; i < recs.size(); ++i) {
    int h = how(i);
    recs[i].rec = chain_test_rec(recs[i].cty, recs[i].call, i % 3 == 0);
    if (h == 0) {
      store(const_cast<qsl*>(recs[i].rec));
    } else {
      gather(const_cast<qsl*>(recs[i].rec));
      if (h == 2) settle();
    }
  }
  settle();
  holds(recs);
  return recs;
}

TEST_F(chain_test, agrees_with_stable_sort_in_random_order) { agrees(randomrecs(200000, 4711)); }

// Records stored in order (a data file read back) and against it.
TEST_F(chain_test, agrees_with_stable_sort_in_sorted_orders) {
  std::vector<refrec> recs = randomrecs(50000, 17);
  std::stable_sort(recs.begin(), recs.end(), refbefore);
  agrees(recs);
  chain_reset();
  initchn();
  mksep();
  std::reverse(recs.begin(), recs.end());
  agrees(recs);
}

// Records gathered and settled land where one store after another puts
// them: all at once into the empty chain, merged with records already held
// (held ones first among equals), in several runs, and with stores among
// them (a store settles what was gathered before it).  Junk after the NUL
// of a text never counts.
TEST_F(chain_test, gathered_records_agree_with_stable_sort) {
  struct {
    const char* name;
    int (*how)(std::size_t i);
    std::size_t room;  // made before, as a loader that knows its size does
  } cases[] = {
      {"all gathered", [](std::size_t) { return 1; }, 0},
      {"all gathered, room made for them", [](std::size_t) { return 1; }, 200000},
      {"room made for more than come", [](std::size_t) { return 1; }, 500000},
      {"half held before", [](std::size_t i) { return i < 100000 ? 0 : 1; }, 0},
      {"runs of 7919", [](std::size_t i) { return i % 7919 == 7918 ? 2 : 1; }, 0},
      {"runs of 7919, room made", [](std::size_t i) { return i % 7919 == 7918 ? 2 : 1; }, 200000},
      {"a store now and then", [](std::size_t i) { return i % 1000 == 999 ? 0 : 1; }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    chain_reset();
    initchn();
    mksep();
    std::vector<refrec> all = agrees_gathered(randomrecs(200000, 99), c.how, c.room);
    // The index stays whole: typed calls still find their places.
    for (refrec& r : randomrecs(2000, 5)) {
      r.rec = chain_test_put(r.cty, r.call);
      all.push_back(r);
    }
    holds(all);
  }
  chain_reset();
  initchn();
  mksep();
  std::vector<refrec> sorted = randomrecs(50000, 3);
  std::stable_sort(sorted.begin(), sorted.end(), refbefore);
  agrees_gathered(sorted, [](std::size_t) { return 1; });
}

// A text's key is its bytes up to its NUL, whatever follows the NUL, and
// all of its text when it fills its field (six characters of the country
// key, eleven of the call: the last byte of a field is its NUL).
TEST_F(chain_test, keys_ignore_what_follows_the_nul) {
  qsl* a = chain_test_rec("DL", "DL1ABC", true);
  qsl* b = chain_test_rec("DL", "DL1ABC");
  qsl* full = chain_test_rec("^^^^^^", "ABCDEFGHIJL");
  qsl* less_full = chain_test_rec("^^^^^]", "ABCDEFGHIJL");
  qsl* shorter = chain_test_rec("^^^^^^", "ABCDEFGHIJK");
  qsl* high = chain_test_rec("DL", "DL1AB\xff");
  EXPECT_FALSE(less(keyof(a), keyof(b)));
  EXPECT_FALSE(less(keyof(b), keyof(a)));
  EXPECT_TRUE(less(keyof(less_full), keyof(full)));
  EXPECT_TRUE(less(keyof(shorter), keyof(full)));
  EXPECT_TRUE(less(keyof(b), keyof(high)));
  EXPECT_TRUE(less(keyof(a), keyof(full)));
  for (qsl* r : {a, b, full, less_full, shorter, high}) freerec(r);
}

// Only records a store reaches are tested: the starting record, its
// successor and the two neighbours of the new place; records settled
// after gathering are tested the same.
TEST_F(chain_test, store_tests_the_markers) {
  struct {
    const char* name;
    void (*damage)();
    const char* key;
    const char* call;
    const char* msg;
  } cases[] = {
      {"separator as start", [] { sep->ck = 0; }, "^DL", "X", "POINTER ERROR IN ROUTINE STORE"},
      {"successor of the start", [] { sep->next->ck = 0; }, "^^^", "X", "POINTER ERROR IN ROUTINE STORE"},
      {"successor of head", [] { head->next->ck = 0; }, "G", "X", "POINTER ERROR IN ROUTINE STORE"},
      {"record before the place", [] { head->next->next->ck = 0; }, "DL", "DL1C", "POINTER ERROR IN STORE"},
      {"record after the place", [] { head->next->next->ck = 0; }, "DL", "DL1A", "POINTER ERROR IN STORE"},
      {"tail after the place", [] { tail->ck = 0; }, "~~~", "Z", "POINTER ERROR IN STORE"},
      {"far from the place", [] { head->next->next->ck = 0; }, "^^^", "Z", nullptr},
  };
  for (bool bulk : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (bulk ? ", gathered" : ", stored"));
      chain_reset();
      initchn();
      mksep();
      put("DL", "DL1A");
      put("DL", "DL1B");
      put("DL", "DL1D");
      put("^DL", "X");
      c.damage();
      qsl* r = newrec(4);
      ASSERT_NE(r, nullptr);
      std::strcpy(r->cty, c.key);
      std::strcpy(r->call, c.call);
      con_clear();
      int code = exit_code_of([&] {
        if (bulk) {
          gather(r);
          settle();
        } else {
          store(r);
        }
      });
      if (!c.msg) {
        EXPECT_EQ(code, -1);
        EXPECT_EQ(totrec, 5);
        continue;
      }
      EXPECT_EQ(code, 255);
      EXPECT_NE(screen_row(8).find(c.msg), std::string::npos) << screen_row(8);
      EXPECT_NE(screen_row(10).find("EXITING PROGRAM!"), std::string::npos);
      EXPECT_EQ(totrec, 4);
    }
}

TEST_F(chain_test, newrec_keeps_the_reserve) {
  std::size_t cost = chain_memused() / 3;  // head, separator and tail
  ASSERT_GT(cost, sizeof(qsl));
  ASSERT_LE(cost, 346u);
  std::size_t used = chain_memused();
  chain_memlimit(used + cost + 4 * 1024);
  qsl* r = newrec(4);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ck, 1234);
  EXPECT_EQ(newrec(4), nullptr);
  chain_memlimit(used + 2 * cost + 3 * 1024);
  EXPECT_EQ(newrec(4), nullptr);
  qsl* r3 = newrec(3);
  ASSERT_NE(r3, nullptr);
  // A record given back before it was stored is had again.
  freerec(r3);
  r3 = newrec(3);
  ASSERT_NE(r3, nullptr);
  EXPECT_EQ(r3->ck, 1234);
  EXPECT_EQ(newrec(-1), nullptr);
  std::strcpy(r->cty, "DL");
  std::strcpy(r->call, "DL1ABC");
  store(r);
  std::strcpy(r3->cty, "^^^");
  std::strcpy(r3->call, "W1AW/MM");
  store(r3);
  EXPECT_EQ(walk(), (std::vector<std::string>{"DL DL1ABC", "^ NO BUREAU!", "^^^ W1AW/MM"}));
  EXPECT_EQ(totrec, 2);
}

// Taking and giving back records, as the entry form does for every field,
// costs nothing in the end.
TEST_F(chain_test, freerec_gives_the_record_back) {
  std::size_t used = chain_memused();
  for (int i = 0; i < 10000; ++i) freerec(newrec(4));
  EXPECT_EQ(chain_memused(), used);
  freerec(nullptr);
  EXPECT_EQ(chain_memused(), used);
}

TEST_F(chain_test, initchn_without_memory) {
  chain_reset();
  chain_memlimit(1);
  EXPECT_EQ(exit_code_of([] { initchn(); }), 255);
  EXPECT_NE(screen_row(8).find("ERROR ALLOCATING MEMORY in routine INITCHN"), std::string::npos);
  EXPECT_NE(screen_row(10).find("EXITING PROGRAM!"), std::string::npos);
  EXPECT_EQ(keys.bells, 1);
}

TEST_F(chain_test, mksep_without_memory) {
  chain_reset();
  initchn();
  chain_memlimit(chain_memused() + 1);
  EXPECT_EQ(exit_code_of([] { mksep(); }), 255);
  EXPECT_NE(screen_row(8).find("Error allocating memory in routine MKSEP"), std::string::npos);
  EXPECT_EQ(head->next, tail);
}

}  // namespace
