// The reader frame shared by every label-file import: whole lines from a
// file, the labels a reader takes from them, and the screen, records,
// counting and memory handling around a reader.
//
// A reader is a pure function from lines to labels: it takes its lines
// from a linesrc (a stream or bytes in memory) and hands every label to an
// impsink.  The program's sink makes records of them; tests and fuzzers use
// their own.  No reader ever sees past the text of the line in hand.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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
  std::vector<unsigned char> buf;
  unsigned char* page = nullptr;  // where the bytes read start in buf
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

// What a label may have met on the way in, as bits of implabel::flaws.
enum : unsigned {
  fl_nocall = 1,      // no call: the label is not imported
  fl_cut = 2,         // a value longer than its field was cut to it
  fl_missing = 4,     // a value was missing and stays empty
  fl_unclosed = 8,    // a quoted field had no closing quote
  fl_ctrl = 16,       // control characters were made blanks
  fl_short = 32,      // the end of the file cut the label short
};
inline constexpr int fl_kinds = 6;

// One label as a reader took it from a file.
struct implabel {
  char call[12] = "";
  char q1[36] = "";
  char q2[36] = "";
  char q3[36] = "";
  char q4[36] = "";
  unsigned flaws = 0;
};

// Where a reader hands its labels.
class impsink {
 public:
  virtual ~impsink() = default;
  // Takes a label (one with fl_nocall only to count it); false stops the
  // reader at once.
  virtual bool put(const implabel& lab) = 0;
};

// A reader: takes labels from lines.  0 at the end of the file, -1 when
// the sink stopped it.
using impparse = int (*)(linesrc& in, impsink& out);

// Fills a field of width bytes (room for width - 1 characters) with the
// first characters of s; control characters become blanks.  Marks the
// label fl_cut when more than blanks were left over, fl_ctrl when a control
// character was met.
void setfield(char* field, std::size_t width, std::string_view s, implabel& lab);
template <std::size_t N>
void setfield(char (&field)[N], std::string_view s, implabel& lab) {
  setfield(field, N, s, lab);
}

// Text helpers over a line; none looks outside the view it is given.
std::string_view skipblanks(std::string_view s);
std::string_view trimblanks(std::string_view s);
// The text up to the first blank.
std::string_view upto_blank(std::string_view s);
// True when the line holds nothing but blanks, page ends and Ctrl-Z.
bool blankline(std::string_view s);

// Sets a label's call from text with its blanks around it removed; an
// empty call marks the label fl_nocall.
void setcall(implabel& lab, std::string_view s);

// Reads bytes with a reader into a list of labels (tests, fuzzing).
std::vector<implabel> parse_bytes(impparse parse, std::string_view bytes);

// Runs a reader on the named file with its reading window: heading on its
// line 1, and errname for errexit on a record without its marker.  0 at
// the end of the file; -1 after memory exhaustion or when the file could
// not be read.
int readframe(const char* ifile, const char* heading, const char* errname, impparse parse);
