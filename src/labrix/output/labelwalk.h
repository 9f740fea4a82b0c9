// The label walk: the records that give labels, in chain order, and the
// text of a label.  Every label output (label file, comma-delimited file,
// printer) walks the chain through here.
//
// The walk starts at the record after head and stops at tail; it also stops
// at the separator when only tail follows it, so the "NO BUREAU!" heading
// label appears only in front of calls without a bureau.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "labrix/chain/chain.h"

// The first record of the walk; a wrong marker ends the program with msg.
qsl* labfirst(const char* msg);
// The record after rec; a wrong marker (or a broken link) ends the program
// with msg.
qsl* labnext(const qsl* rec, const char* msg);
// True while the walk goes on at rec.
bool labgives(const qsl* rec);

// What the first line of every label begins with, the call after it.
inline constexpr std::string_view labhead = "Confirming QSO with:  ";

// The six lines of rec's label: the first five ended by eol, the empty
// sixth by end6.
std::string labtext(const qsl* rec, const char* eol, const char* end6);
// The same appended to out (writers reuse one string for every label).
void labtext(std::string& out, const qsl* rec, const char* eol, const char* end6);
// The fields that lines 1 to 5 of rec's label show (line 1 after
// labhead); the sixth line is empty.
std::array<std::string_view, 5> labparts(const qsl* rec);
// Writes bytes to a stream: 0, or the error number when not all went out.
int labput(std::FILE* fp, const std::string& bytes);
// Writes "Records saved: n" in window 0 when n is a multiple of 10.
void labprogress(int n);

// The text of a record's field, never past the end of its array.
template <std::size_t N>
std::string_view labfield(const char (&f)[N]) {
  return {f, strnlen(f, N)};
}
