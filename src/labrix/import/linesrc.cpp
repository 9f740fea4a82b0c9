#include "labrix/import/linesrc.h"

#include <cstdio>

linesrc::linesrc(std::FILE* f) : src(f) {}

linesrc::linesrc(std::string_view bytes) : src(bytes) {}

void linesrc::watch(std::string_view k) { key.assign(k); }

// Adds bytes to the line in hand; marks the line too long instead when
// they would make it longer than line_cap.
void linesrc::addspan(std::string_view s) {
  if (s.size() > line_cap - line.size()) {
    toolong = true;
    line.clear();
    return;
  }
  line.append(s);
}

// Ends the line in hand: the watched word looked for in all of it at once
// (a line is never longer than line_cap).
bool linesrc::whole() {
  found = !key.empty() && line.find(key) != std::string::npos;
  return true;
}

// Takes the bytes up to the line end a span at a time, not byte by byte.
bool linesrc::next() {
  line.clear();
  found = false;
  if (toolong || src.peek() < 0) return false;
  ++count;
  for (std::string_view p = src.inhand(); !p.empty(); p = src.inhand()) {
    std::size_t i = 0;
    while (i < p.size() && p[i] != '\n' && p[i] != '\r') ++i;
    addspan(p.substr(0, i));
    if (toolong) return false;
    src.pass(i);
    if (i == p.size()) continue;
    // A CR LF is one line end; after a lone CR the next byte starts a line.
    if (src.get() == '\r' && src.peek() == '\n') src.get();
    return whole();
  }
  return whole();
}

// Reads lines until one holds the watched word; false at the end.
bool findkey(linesrc& in) {
  while (in.next())
    if (in.haskey()) return true;
  return false;
}

// Reads up to n lines into lines; the count read.
int readlines(linesrc& in, std::string* lines, int n) {
  int got = 0;
  while (got < n && in.next()) lines[got++].assign(in.text());
  return got;
}
