// The reader interface: the labels a reader takes from the lines of a file
// (platform/linesrc.h), where it hands them, and how the lines of a file
// are cut for readers on threads of their own.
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

#include "labrix/chain/record.h"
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

// A label's record made ahead of the sink that stores it, on the thread
// that read the label: the record as the sink stores it, and its key in
// the chain's order.
struct madelabel {
  qsl rec;
  key4 key;
};
// Makes the record of a label; runs on the threads that read the labels,
// so it touches nothing but the label and what it makes.
using impmake = void (*)(const implabel& lab, madelabel& made);

// Where a reader hands its labels.
class impsink {
 public:
  virtual ~impsink() = default;
  // Takes a label; false stops the reader at once.
  virtual bool put(const implabel& lab) = 0;
  // What makes this sink's records on the threads that read the labels;
  // none when put takes the labels as they are.
  virtual impmake maker() const { return nullptr; }
  // Takes a label with the record maker() made of it; false stops the
  // reader at once.
  virtual bool putmade(const implabel& lab, const madelabel&) { return put(lab); }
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

// The lines a cutter keeps of a file for its reader, which reads them on
// a thread of its own: a chunk of whole labels, and the points where the
// reader hands each of them over.
class linechunk {
 public:
  // Starts the chunk afresh with first, the lines that begin every chunk.
  void renew(std::string_view first);
  // Keeps a line (no line end in it) for the reader to read as it is.
  void line(std::string_view s) {
    bytes.append(s).push_back('\n');
    ++count;
  }
  // Marks the point where the reader hands the label of the lines kept
  // so far, noting whether the reading of in had failed by then.
  void mark(const linesrc& in);
  // Ends the chunk at its last mark: what came after it is no label.
  void close() { bytes.resize(kept); }
  // Gives the chunk room for bytes bytes; throws std::bad_alloc.
  void room(std::size_t n) { bytes.reserve(n); }

  std::string_view text() const { return bytes; }
  std::size_t marks() const { return marked; }
  std::size_t size() const { return bytes.size(); }
  // True when the reader of the chunk, at line n (from 1), hands the
  // label that met the failure of the file's reading.
  bool failedat(long n) const { return failed && n == lastline; }

 private:
  std::string bytes;
  long count = 0;         // the lines kept
  long lastline = 0;      // the lines up to the last mark
  std::size_t kept = 0;   // the bytes up to the last mark
  std::size_t marked = 0;
  bool failed = false;
};

// How the lines of a file are cut into chunks for a reader, so that the
// reader over the chunks, one after another, hands the labels it hands
// over the whole file, and at the same lines of each label.  The cutter
// keeps a label's lines as its reader sees them, at least one of them,
// with only what that reader looks at; it marks each label where the
// reader hands it, so that no label is handed in the lines of another.
struct impcut {
  std::string_view head;                     // the lines every chunk starts with
  bool (*start)(linesrc& in);                // what comes before the first label; false when none can
  bool (*cut)(linesrc& in, linechunk& out);  // keeps the next label's lines; false after the last
};

// How the reading of a stream ended: the error number of a failed read,
// and the number of a line too long for any label (0 for neither).
struct readend {
  int err = 0;
  long longline = 0;
};
// A reader of a whole stream into a sink, for formats not made of lines.
using impread = std::function<readend(std::FILE* f, impsink& out)>;
