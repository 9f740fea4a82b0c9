// Whole lines of a file or of bytes in memory, for the label-file readers:
// each line's text (up to a cap), whether it was longer, and whether a
// watched word stands anywhere in it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pagebuf.h"

// The most of one line that is kept as its text; the rest of a longer line
// is dropped (but still searched for the key word).
inline constexpr std::size_t line_cap = 65536;

// Whole lines of a file.  A line ends at LF, CR LF or a lone CR; the last
// line of a file needs no line end.  The rest of a long line never becomes
// a line of its own.
class linesrc {
 public:
  explicit linesrc(std::FILE* f);
  explicit linesrc(std::string_view bytes);  // the bytes outlive the source
  linesrc(const linesrc&) = delete;
  linesrc& operator=(const linesrc&) = delete;

  // The word looked for in every whole line from now on (see haskey).
  void watch(std::string_view key);
  // Reads the next line; false at the end of the file or on a read error.
  bool next();
  // The line in hand without its line end (its first line_cap bytes).
  std::string_view text() const { return line; }
  // True when the watched word stands anywhere in the whole line in hand.
  bool haskey() const { return found; }
  // True when the line in hand was longer than line_cap.
  bool longline() const { return toolong; }
  // The error number of a failed read, 0 when the file simply ended.
  int error() const { return err; }

 private:
  int getbyte();
  bool more();
  const unsigned char* bytes() const;
  void addspan(const unsigned char* p, std::size_t n);
  bool refill();

  std::FILE* file = nullptr;
  std::string_view mem;
  pagebuf buf;
  unsigned char* page = nullptr;  // the bytes read, in buf
  std::size_t pos = 0, end = 0;
  bool atend = false;
  int err = 0;

  std::string line;
  bool toolong = false;

  std::string key;
  std::vector<std::size_t> fail;  // the key's failure table
  std::size_t matched = 0;
  bool found = false;
};

// Reads lines until one holds the watched word; false at the end.
bool findkey(linesrc& in);
// Reads up to n lines into lines; the count read.
int readlines(linesrc& in, std::string* lines, int n);
