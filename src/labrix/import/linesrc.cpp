#include "labrix/import/linesrc.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

linesrc::linesrc(std::FILE* f, bool stops) : src(f, stops) {}

linesrc::linesrc(std::string_view bytes) : src(bytes) {}

void linesrc::watch(std::string_view k) { key.assign(k); }

namespace {

// The length of the text up to the first line end (CR or LF) in p, all of
// p when none ends there: a word of eight bytes at a time, so that each
// byte of a line is looked at once and short lines cost no call.
std::size_t lineend(std::string_view p) {
  const char* s = p.data();
  std::size_t n = p.size(), i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, tops = 0x8080808080808080ull;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t v;
      std::memcpy(&v, s + i, sizeof v);
      std::uint64_t cr = v ^ (ones * '\r'), lf = v ^ (ones * '\n');
      // The lowest byte marked is the first CR or LF: a byte marks only
      // itself or, by a borrow, bytes after it.
      std::uint64_t hit = (((cr - ones) & ~cr) | ((lf - ones) & ~lf)) & tops;
      if (hit) return i + static_cast<std::size_t>(std::countr_zero(hit)) / 8;
    }
  }
  while (i < n && s[i] != '\r' && s[i] != '\n') ++i;
  return i;
}

}  // namespace

// Takes the line end next in hand: a CR LF is one line end; after a lone
// CR the next byte starts a line.
void linesrc::takeend() {
  if (src.get() == '\r' && src.peek() == '\n') src.get();
}

// Adds bytes to the line gathered in line; marks the line too long
// instead (false) when they would make it longer than line_cap.
bool linesrc::addspan(std::string_view s) {
  if (s.size() > line_cap - line.size()) {
    toolong = true;
    line.clear();
    view = {};
    return false;
  }
  line.append(s);
  return true;
}

// Reads a line that goes on past the bytes in hand (or whose line end
// may: a CR last in hand), a span at a time, into line.
bool linesrc::spanning(std::string_view p) {
  line.clear();
  for (; !p.empty(); p = src.inhand()) {
    std::size_t i = lineend(p);
    if (!addspan(p.substr(0, i))) return false;
    src.pass(i);
    if (i < p.size()) {
      takeend();
      break;
    }
  }
  view = line;
  return true;
}

// A line wholly in hand is seen where it lies, not copied.
bool linesrc::next() {
  view = {};
  if (toolong || src.peek() < 0) return false;
  ++count;
  std::string_view p = src.inhand();
  std::size_t i = lineend(p);
  if (i > line_cap) {
    toolong = true;
    return false;
  }
  if (i == p.size() || (p[i] == '\r' && i + 1 == p.size())) return spanning(p);
  view = p.substr(0, i);
  src.pass(i + 1 + (p[i] == '\r' && p[i + 1] == '\n'));
  return true;
}

// Reads lines until one holds the watched word; false at the end.
bool findkey(linesrc& in) {
  while (in.next())
    if (in.haskey()) return true;
  return false;
}
