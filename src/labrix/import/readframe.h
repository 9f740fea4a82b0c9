// The reader frame shared by every label-file import: the screen,
// records, counting and memory handling around a reader (implabel.h).
#pragma once

#include "labrix/import/implabel.h"

// Runs a reader on the named file with its reading window: heading on its
// line 1, and errname for errexit on a record without its marker.  0 at
// the end of the file; -1 after memory exhaustion, when the file could
// not be read, or at a line longer than line_cap (the labels before it
// are kept).
int readframe(const char* ifile, const char* heading, const char* errname, impparse parse);
// The same frame around a reader of a whole stream.
int readframe(const char* ifile, const char* heading, const char* errname, const impread& read);
