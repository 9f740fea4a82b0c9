// Label output: the label file, the comma-delimited file and the printer.
#pragma once

#include <cstdio>
#include <string>

// The longest output-file name the operator types.
inline constexpr int outname_len = 40;

// Why a name cannot take an output: it is no regular file, or one of the
// data file's own files; nullptr when it can.
const char* outrefused(const char* name);
// The output-file dialogue's questions: its screen with prompt on row 9,
// the name (Enter alone takes what name already holds) and, for a file
// that exists, whether to overwrite it.  False on ESC.  Leaves window
// slot 0 (inverse) and 1 (entry colours) defined over rows 4 to 6.
bool lstname(char* name, const char* prompt);
// Shows an error in window slot 1 with the bell, the reason (when there
// is one) on its middle line, and waits for a key.
void errwin(const char* msg, const std::string& why);

// Tells in window slot 0 how many labels went to the file ("1,234 labels
// written to LABELS.PDF") and waits for a key.
void wrotelabels(const char* name, int labels);
// The same count as the operator reads it: with a comma every three
// digits ("1,234").
std::string grouped(int n);

// The output-file dialogue: asks for a name (and before overwriting), then
// writes the label file (format 0) or the comma-delimited file (format 1).
// Always 0.
int wtlst(int format);
// Writes the six lines of every label of the label walk, CR LF ended, with
// progress in window 0.  Returns 0, or the error number of the write that
// failed (the writing stops there).
int wtlabel(std::FILE* fp);
// Prints every label on the printer, after any alignment labels.
void wtprn();
