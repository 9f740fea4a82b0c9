#include "labrix/import/linesrc.h"

#include <cstdio>
#include <cstring>

linesrc::linesrc(std::FILE* f, bool stops) : src(f, stops) {}

linesrc::linesrc(std::string_view bytes) : src(bytes) {}

void linesrc::watch(std::string_view k) { key.assign(k); }

// The length of the text up to the first line end in the bytes in hand
// (all of them when none ends there).  The LF found stays known while
// the text before it is taken line by line, so that no byte is looked
// through twice for it however the line ends go.
std::size_t linesrc::lineend(std::string_view p) {
  std::uint64_t at = src.offset();
  if (at > lfnext || (at == lfnext && !lfseen)) {
    const void* lf = std::memchr(p.data(), '\n', p.size());
    lfseen = lf != nullptr;
    lfnext = at + (lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p.data()) : p.size());
  }
  auto upto = static_cast<std::size_t>(lfnext - at);
  const void* cr = std::memchr(p.data(), '\r', upto);
  return cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - p.data()) : upto;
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
  src.pass(i);
  takeend();
  return true;
}

// Reads lines until one holds the watched word; false at the end.
bool findkey(linesrc& in) {
  while (in.next())
    if (in.haskey()) return true;
  return false;
}
