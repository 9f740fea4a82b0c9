// The comma-delimited file: one line of five quoted fields per label.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "labrix/chain/chain.h"

// The line of a record: call and q1 to q4, each in double quotes, separated
// by commas, ended by CR LF.  Texts are copied unescaped.
std::string comline(const qsl* rec);
// The longest line: five texts in quotes, four commas and the line end.
inline constexpr std::size_t comline_most = 1 + sizeof(qsl::call) + 4 * (3 + sizeof(qsl::q1)) + 3;
// The same written at out, which has room for comline_most bytes.
// Returns the end of what was written.
char* combytes(char* out, const qsl* rec);
// Writes a line for every record of the label walk, with progress in
// window 0.  Returns 0, or the error number of the write that failed (the
// writing stops there).
int wtcomdel(std::FILE* fp);
