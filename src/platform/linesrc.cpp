#include "platform/linesrc.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

linesrc::linesrc(std::FILE* f, bool stops) : src(f, stops) {}

linesrc::linesrc(std::string_view bytes) : src(bytes) {}

void linesrc::watch(std::string_view k) { key.assign(k); }

namespace {

// The marks of the line ends (CR and LF) among n bytes at s, n at most 64:
// bit j set when byte j ends a line.
std::uint64_t endmarks(const char* s, std::size_t n) {
  std::uint64_t m = 0;
#if defined(__SSE2__)
  if (n == 64) {
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (std::size_t i = 0; i < 64; i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
      m |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << i;
    }
    return m;
  }
#endif
  for (std::size_t j = 0; j < n; ++j)
    if (s[j] == '\r' || s[j] == '\n') m |= std::uint64_t{1} << j;
  return m;
}

}  // namespace

// The length of p, the bytes in hand, up to its first line end (all of p
// when none ends there).  The marks of the 64 bytes where the last line
// end was found are kept, so that the short lines after it cost a shift.
std::size_t linesrc::findend(std::string_view p) {
  std::uint64_t at = src.offset(), rel = at - markat;
  if (rel < marklen) {
    std::uint64_t m = marks >> rel;
    if (m) return static_cast<std::size_t>(std::countr_zero(m));
    std::size_t known = static_cast<std::size_t>(marklen - rel);
    return known + scanends(p.substr(known), at + known);
  }
  return scanends(p, at);
}

// Marks the line ends of p, whose first byte lies at offset at, 64 bytes
// at a time until a block holds one, and keeps that block's marks; the
// length of p up to the first.
std::size_t linesrc::scanends(std::string_view p, std::uint64_t at) {
  for (std::size_t i = 0; i < p.size(); i += 64) {
    std::size_t n = std::min<std::size_t>(64, p.size() - i);
    std::uint64_t m = endmarks(p.data() + i, n);
    if (!m) continue;
    marks = m;
    markat = at + i;
    marklen = n;
    return i + static_cast<std::size_t>(std::countr_zero(m));
  }
  marklen = 0;
  return p.size();
}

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
    std::size_t i = findend(p);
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
  std::size_t i = findend(p);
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
