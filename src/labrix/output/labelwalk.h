// The text of a label, and the sink that gathers a label output's bytes.
// Every label output (label file, comma-delimited file, printer) walks the
// chain with the checked walk (chain/walk.h) and writes through here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "labrix/chain/chain.h"
#include "labrix/chain/walk.h"
#include "platform/text.h"

// The labels the walk gives: every call, and the "NO BUREAU!" heading
// when calls follow it.
int labcount();

// What the first line of every label begins with, the call after it.
inline constexpr std::string_view labhead = "Confirming QSO with:  ";
// The longest label: the head, the call, four lines and six line ends of
// up to two bytes each.
inline constexpr std::size_t label_most = labhead.size() + sizeof(qsl::call) + 4 * sizeof(qsl::q1) + 6 * 2;

// The six lines of rec's label: the first five ended by eol, the empty
// sixth by end6.
std::string labtext(const qsl* rec, const char* eol, const char* end6);
// The same written at out, which has room for label_most bytes; eol and
// end6 are at most two bytes each.  Returns the end of what was written.
char* labbytes(char* out, const qsl* rec, std::string_view eol, std::string_view end6);
// The fields that lines 1 to 5 of rec's label show (line 1 after
// labhead); the sixth line is empty.
std::array<std::string_view, 5> labparts(const qsl* rec);
// Writes "Records saved: n" in window 0 when n is a multiple of 10.  The
// words stay from the first time (n is 10); later counts rewrite the
// number alone.
void labprogress(int n);
// The same at once for the counts from + 1 to to.
void labprogress(int from, int to);

// The text of a record's field, never past the end of its array.
template <std::size_t N>
std::string_view labfield(const char (&f)[N]) {
  return {f, fieldlen(f)};
}

// Copies a field's text to out, which has room for the whole field (its
// bytes after the text are copied too, and written over by what follows).
// Returns the end of the text.
template <std::size_t N>
char* labcopy(char* out, const char (&f)[N]) {
  std::memcpy(out, f, N);
  return out + fieldlen(f);
}

// A label output's bytes, gathered and written to the stream a block at
// a time.  What is gathered goes to the stream before the walk can end
// the program at the next record (a wrong marker or link, a stop signal),
// so that the file keeps every label before it.
class labsink {
 public:
  // The most that one piece (a label, a line) may take.
  static constexpr std::size_t piece_most = 256;

  explicit labsink(std::FILE* fp) : fp_(fp) {}
  labsink(const labsink&) = delete;
  labsink& operator=(const labsink&) = delete;

  // Where the next piece goes, with room for piece_most bytes; nullptr
  // when the write that made the room failed (flush's error tells why).
  char* room();
  // Takes the piece written at room() up to end.
  void took(const char* end) { used_ = static_cast<std::size_t>(end - buf_); }
  // The record after rec, as labnext gives it.
  qsl* next(const qsl* rec, const char* msg);
  // Writes what is gathered: 0, or the error number of the write (also
  // of an earlier one that failed).
  int flush();

 private:
  std::FILE* fp_;
  std::size_t used_ = 0;
  int err_ = 0;
  char buf_[std::size_t{1} << 16];
};
