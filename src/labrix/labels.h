// Label output: the label file, the comma-delimited file and the printer.
#pragma once

#include <cstdio>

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
