// Whole lines of a file or of bytes in memory, for the label-file readers:
// each line's text, whether the read ended at a line too long, and whether
// a watched word stands anywhere in a line.  The longest line is the
// bureau list's limit too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/bytesrc.h"

// The longest line a file may hold.  A longer one is no text that a label
// or a bureau list could hold: the read ends there, and what came before
// it stays read.
inline constexpr std::size_t line_cap = 65536;

// Whole lines of a file.  A line ends at LF, CR LF or a lone CR; the last
// line of a file needs no line end.  A line longer than line_cap ends the
// read as the end of the file would, and says so (longline).
class linesrc {
 public:
  explicit linesrc(std::FILE* f, bool stops = true);  // stops as for bytesrc
  explicit linesrc(std::string_view bytes);           // the bytes outlive the source
  linesrc(const linesrc&) = delete;
  linesrc& operator=(const linesrc&) = delete;

  // The word looked for in every whole line from now on (see haskey).
  void watch(std::string_view key);
  // Reads the next line; false at the end of the file, on a read error or
  // at a line longer than line_cap.
  bool next();
  // The line in hand without its line end, good until the next read.
  std::string_view text() const { return view; }
  // True when the watched word stands anywhere in the line in hand.
  bool haskey() const { return !key.empty() && view.find(key) != std::string_view::npos; }
  // True when the read ended at a line longer than line_cap.
  bool longline() const { return toolong; }
  // The number of the line in hand (or of the one too long), from 1.
  long lineno() const { return count; }
  // The error number of a failed read, 0 when the file simply ended.
  int error() const { return src.error(); }
  // True when the reading ended for a stop signal (see bytesrc).
  bool stopped() const { return src.stopped(); }

 private:
  void takeend();
  bool spanning(std::string_view p);
  bool addspan(std::string_view s);
  std::size_t findend(std::string_view p);
  std::size_t scanends(std::string_view p, std::uint64_t at);

  bytesrc src;

  std::string_view view;  // the line: in src's bytes, or in line
  std::string line;       // a line that went on past the bytes in hand
  bool toolong = false;
  long count = 0;

  std::string key;

  // The line ends among marklen bytes from offset markat, a bit a byte.
  std::uint64_t marks = 0, markat = 0, marklen = 0;
};

// Reads lines until one holds the watched word; false at the end.
bool findkey(linesrc& in);
