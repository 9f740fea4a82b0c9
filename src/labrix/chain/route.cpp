#include "labrix/chain/route.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "labrix/chain/record.h"
#include "platform/text.h"

namespace {

bool isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isdigit09(char c) { return c >= '0' && c <= '9'; }
bool isblankc(char c) { return c == ' '; }

// True when a part between slashes can be a home call: letters and
// digits, a digit among them and a letter at its end.
bool homepart(std::string_view p) {
  bool digit = false;
  for (char c : p) {
    if (isdigit09(c))
      digit = true;
    else if (!isletter(c))
      return false;
  }
  return digit && isletter(p.back());
}

// The next word of s from at on (blanks between words), or "" at the end.
std::string_view nextword(std::string_view s, std::size_t& at) {
  while (at < s.size() && isblankc(s[at])) ++at;
  std::size_t from = at;
  while (at < s.size() && !isblankc(s[at])) ++at;
  return s.substr(from, at - from);
}

// What a fourth line says: the manager it names ("" for none) and
// whether the card goes direct only.  It says something only as
// "direct", "via CALL" or "via CALL direct", blanks around and between
// the words aside, the words in any case.
struct saying {
  std::string_view manager;
  bool direct = false;
};
saying said(std::string_view q4) {
  std::size_t at = 0;
  std::string_view w[4];
  for (auto& word : w) word = nextword(q4, at);
  if (same_but_case(w[0], "direct") && w[1].empty()) return {{}, true};
  if (!same_but_case(w[0], "via") || !iscall(w[1].data(), w[1].size()) || !w[3].empty()) return {};
  if (w[2].empty()) return {w[1], false};
  if (same_but_case(w[2], "direct")) return {w[1], true};
  return {};
}

// The first byte that is not a blank can begin nothing the fourth line
// must say but "via" or "direct": most fourth lines are done with there,
// a word at a time (the bulk loads route every record).  A line that
// says something has it within its first 32 bytes: past 32 blanks there
// is no room for "direct" or "via" and a call.
bool maysay(const char (&q4)[36]) {
  constexpr std::uint64_t blanks = 0x2020202020202020ull;
  for (std::size_t at = 0; at < 32; at += 8) {
    std::uint64_t v;
    std::memcpy(&v, q4 + at, sizeof v);
    v = lowfirst(v);
    if (std::uint64_t x = v ^ blanks) {
      int c = upper(static_cast<int>(v >> (std::countr_zero(x) & ~7) & 0xff));
      return c == 'V' || c == 'D';
    }
  }
  return false;
}

}  // namespace

bool iscall(const char* s, std::size_t n) {
  if (n == 0 || n > 11) return false;
  bool digit = false, letter = false;
  int slashes = 0;
  for (std::size_t i = 0; i < n; ++i) {
    char c = s[i];
    if (c == '/') {
      if (i == 0 || i + 1 == n || ++slashes > 1) return false;
    } else if (isdigit09(c)) {
      digit = true;
    } else if (isletter(c)) {
      letter = true;
    } else {
      return false;
    }
  }
  return digit && letter;
}

// Of equally long home parts none is taken: W1AW/VP2E names no home call.
void homecall(const char* s, std::size_t n, char (&out)[12]) {
  if (n > 11) n = 11;
  std::string_view call(s, n);
  std::string_view best;
  bool tied = false;
  if (call.find('/') != std::string_view::npos) {
    for (std::size_t from = 0; from <= call.size();) {
      std::size_t to = call.find('/', from);
      if (to == std::string_view::npos) to = call.size();
      std::string_view part = call.substr(from, to - from);
      if (!part.empty() && homepart(part)) {
        if (part.size() == best.size()) tied = true;
        if (part.size() > best.size()) {
          best = part;
          tied = false;
        }
      }
      from = to + 1;
    }
  }
  std::string_view home = best.empty() || tied ? call : best;
  std::memcpy(out, home.data(), home.size());
  std::memset(out + home.size(), 0, sizeof out - home.size());
}

namespace {

// True when a slash stands among the twelve bytes of a call field, after
// its NUL too: a word at a time, as the bulk loads route every record.
bool slashin(const char (&call)[12]) {
  constexpr std::uint64_t ones = 0x0101010101010101ull, slashes = ones * '/';
  std::uint64_t a = 0, b = 0;  // the bytes above the last four of b are zero, no slash
  std::memcpy(&a, call, 8);
  std::memcpy(&b, call + 8, 4);
  auto zero = [](std::uint64_t v) { return ((v - ones) & ~v & (ones << 7)) != 0; };
  return zero(a ^ slashes) || zero(b ^ slashes);
}

}  // namespace

routing routeof(const char (&call)[12], const char (&q4)[36]) {
  routing r;
  r.direct = false;
  if (!slashin(call) && !maysay(q4)) {
    std::memcpy(r.call, call, sizeof call);  // the key reads it up to its NUL
    r.call[sizeof r.call - 1] = '\0';
    return r;
  }
  std::size_t n = strnlen(call, sizeof call);
  saying s = said({q4, strnlen(q4, sizeof q4)});
  r.direct = s.direct;
  if (s.manager.empty()) {
    homecall(call, n, r.call);
    return r;
  }
  char manager[11];
  std::size_t m = std::min(s.manager.size(), sizeof manager);  // said() takes no longer call
  for (std::size_t i = 0; i < m; ++i) manager[i] = upper(s.manager[i]);
  homecall(manager, m, r.call);
  return r;
}

routing routeof(const qsl* r) { return routeof(r->call, r->q4); }
