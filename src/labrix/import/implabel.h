// The reader interface: the labels a reader takes from the lines of a file
// (platform/linesrc.h) and where it hands them.
//
// A reader is a pure function from lines to labels: it takes its lines
// from a linesrc (a stream or bytes in memory) and hands every label to an
// impsink.  The program's sink makes records of them; tests and fuzzers use
// their own.  No reader ever sees past the text of the line in hand.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linesrc.h"

// What a label may have met on the way in, as bits of implabel::flaws.
enum : unsigned {
  fl_cut = 1,       // a value longer than its field was cut to it
  fl_missing = 2,   // a value was missing and stays empty
  fl_unclosed = 4,  // a quoted field had no closing quote
  fl_ctrl = 8,      // control characters were made blanks
  fl_short = 16,    // the end of the file cut the label short
};
inline constexpr int fl_kinds = 5;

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
  // Takes a label; false stops the reader at once.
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
std::string_view skipblanks(std::string_view s);  // without its leading blanks
std::string_view trimblanks(std::string_view s);  // without blanks at either end
// The text up to the first blank.
std::string_view upto_blank(std::string_view s);
// True when the line holds nothing but blanks, page ends and Ctrl-Z.
bool blankline(std::string_view s);

// Reads bytes with a reader into a list of labels (tests, fuzzing).
std::vector<implabel> parse_bytes(impparse parse, std::string_view bytes);

// How the reading of a stream ended: the error number of a failed read,
// and the number of a line too long for any label (0 for neither).
struct readend {
  int err = 0;
  long longline = 0;
};
// A reader of a whole stream into a sink, for formats not made of lines.
using impread = std::function<readend(std::FILE* f, impsink& out)>;
