#include "labrix/linesrc.h"

#include <cerrno>
#include <cstdio>

#include "labrix/frame.h"

namespace {
constexpr std::size_t chunk = 65536;
}  // namespace

linesrc::linesrc(std::FILE* f) : file(f), buf(chunk), page(reinterpret_cast<unsigned char*>(buf.data())) {}

linesrc::linesrc(std::string_view bytes) : mem(bytes) {}

void linesrc::watch(std::string_view k) {
  key.assign(k);
  fail.assign(key.size(), 0);
  for (std::size_t i = 1, m = 0; i < key.size(); ++i) {
    while (m > 0 && key[i] != key[m]) m = fail[m - 1];
    if (key[i] == key[m]) ++m;
    fail[i] = m;
  }
}

// Brings the next bytes in; false when there are none.
bool linesrc::refill() {
  if (atend) return false;
  if (!file) {
    atend = true;
    return false;
  }
  stopcheck();
  pos = 0;
  end = std::fread(page, 1, chunk, file);
  if (end > 0) return true;
  stopcheck();  // a read cut short by a stop signal
  if (std::ferror(file)) err = errno ? errno : EIO;
  atend = true;
  return false;
}

// The next byte of the file, or -1 at its end.
int linesrc::getbyte() {
  if (!file) {
    if (pos >= mem.size()) return -1;
    return static_cast<unsigned char>(mem[pos++]);
  }
  if (pos >= end && !refill()) return -1;
  return page[pos++];
}

// True when bytes are in hand at pos, bringing the next ones in if need be.
bool linesrc::more() {
  if (!file) return pos < mem.size();
  return pos < end || refill();
}

// The bytes in hand: the file's chunk, or the bytes in memory.
const unsigned char* linesrc::bytes() const {
  return file ? page : reinterpret_cast<const unsigned char*>(mem.data());
}

// Adds bytes to the line in hand and follows the watched word through
// them; marks the line too long instead when they would make it longer
// than line_cap.
void linesrc::addspan(const unsigned char* p, std::size_t n) {
  if (n > line_cap - line.size()) {
    toolong = true;
    line.clear();
    return;
  }
  line.append(reinterpret_cast<const char*>(p), n);
  for (std::size_t i = 0; i < n && !key.empty() && !found; ++i) {
    char ch = static_cast<char>(p[i]);
    while (matched > 0 && key[matched] != ch) matched = fail[matched - 1];
    if (key[matched] == ch) ++matched;
    if (matched == key.size()) found = true;
  }
}

// Takes the bytes up to the line end a span at a time, not byte by byte.
bool linesrc::next() {
  line.clear();
  found = false;
  matched = 0;
  if (toolong || !more()) return false;
  ++count;
  while (more()) {
    const unsigned char* p = bytes() + pos;
    std::size_t n = (file ? end : mem.size()) - pos;
    std::size_t i = 0;
    while (i < n && p[i] != '\n' && p[i] != '\r') ++i;
    addspan(p, i);
    if (toolong) return false;
    pos += i;
    if (i == n) continue;
    ++pos;
    if (p[i] == '\r') {
      int d = getbyte();
      if (d >= 0 && d != '\n') --pos;  // a lone CR: the byte after it starts the next line
    }
    return true;
  }
  return true;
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
