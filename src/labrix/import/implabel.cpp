#include "labrix/import/implabel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// A byte that is no text: control codes other than the tab, and DEL.
bool isctrl(unsigned char c) { return (c < 32 && c != '\t') || c == 127; }

// True when a word of eight bytes may hold a byte that is no text: one
// below 32 (the tab too) or DEL.  Never false when it holds one.
bool maybectrl(std::uint64_t v) {
  constexpr std::uint64_t ones = 0x0101010101010101ull, tops = 0x8080808080808080ull;
  std::uint64_t del = v ^ (ones * 127);
  return (((v - ones * 32) & ~v) | ((del - ones) & ~del)) & tops;
}

// True when any of n bytes is no text, looked at one by one.
bool exactctrl(const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (isctrl(static_cast<unsigned char>(p[i]))) return true;
  return false;
}

// The eight bytes at p as a word.
std::uint64_t word8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Copies n bytes from s to field, a word at a time where there are eight
// (the last word overlapping the one before it); true when a byte copied
// may be no text.
bool copyvalue(char* field, const char* s, std::size_t n) {
  if (n < 8) {
    if (n >= 4) {
      std::uint32_t head, tail;
      std::memcpy(&head, s, 4);
      std::memcpy(&tail, s + n - 4, 4);
      std::memcpy(field, &head, 4);
      std::memcpy(field + n - 4, &tail, 4);
      return maybectrl(std::uint64_t{head} << 32 | tail);
    }
    if (n == 0) return false;
    // One to three bytes: the first, the middle and the last are all.
    auto byte = [s](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(s[i])}; };
    field[0] = s[0];
    field[n / 2] = s[n / 2];
    field[n - 1] = s[n - 1];
    constexpr std::uint64_t letters = 0x4141414141000000ull;  // no control code among them
    return maybectrl(letters | byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16);
  }
  bool maybe = false;
  for (std::size_t i = 0; i + 8 < n; i += 8) {
    std::uint64_t v = word8(s + i);
    std::memcpy(field + i, &v, sizeof v);
    maybe |= maybectrl(v);
  }
  std::uint64_t last = word8(s + n - 8);
  std::memcpy(field + n - 8, &last, sizeof last);
  return maybe || maybectrl(last);
}

// Zeroes the width bytes of a field a word at a time (the last word
// overlapping the one before it): fields are a few dozen bytes at most,
// where a call of memset costs more than the stores.
void zerofield(char* field, std::size_t width) {
  constexpr std::uint64_t zero = 0;
  if (width < 8) {
    for (std::size_t i = 0; i < width; ++i) field[i] = 0;
    return;
  }
  for (std::size_t i = 0; i + 8 < width; i += 8) std::memcpy(field + i, &zero, sizeof zero);
  std::memcpy(field + width - 8, &zero, sizeof zero);
}

// Makes every byte of p that is no text a blank.
void blankctrl(char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (isctrl(static_cast<unsigned char>(p[i]))) p[i] = ' ';
}

}  // namespace

void setfield(char* field, std::size_t width, std::string_view s, implabel& lab) {
  std::size_t n = s.size() < width - 1 ? s.size() : width - 1;
  zerofield(field, width);
  bool maybe = copyvalue(field, s.data(), n);
  if (maybe && exactctrl(field, n)) {
    lab.flaws |= fl_ctrl;
    blankctrl(field, n);
  }
  if (s.size() > n && s.substr(n).find_first_not_of(' ') != std::string_view::npos) lab.flaws |= fl_cut;
}

std::string_view skipblanks(std::string_view s) {
  std::size_t a = s.find_first_not_of(' ');
  return a == std::string_view::npos ? std::string_view{} : s.substr(a);
}

std::string_view trimblanks(std::string_view s) {
  s = skipblanks(s);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::string_view upto_blank(std::string_view s) { return s.substr(0, s.find(' ')); }

bool blankline(std::string_view s) { return s.find_first_not_of(" \f\x1a") == std::string_view::npos; }

namespace {

// Keeps every label it is given.
class listsink : public impsink {
 public:
  bool put(const implabel& lab) override {
    labels.push_back(lab);
    return true;
  }
  std::vector<implabel> labels;
};

}  // namespace

std::vector<implabel> parse_bytes(impparse parse, std::string_view bytes) {
  linesrc in(bytes);
  listsink out;
  parse(in, out);
  return out.labels;
}
