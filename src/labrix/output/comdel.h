// The comma-delimited file: one line of five quoted fields per label.
#pragma once

#include <cstdio>
#include <string>

#include "labrix/chain/chain.h"

// The line of a record: call and q1 to q4, each in double quotes, separated
// by commas, ended by CR LF.  Texts are copied unescaped.
std::string comline(const qsl* rec);
// The same appended to out (the writer reuses one string for every line).
void comline(std::string& out, const qsl* rec);
// Writes a line for every record of the label walk, with progress in
// window 0.  Returns 0, or the error number of the write that failed (the
// writing stops there).
int wtcomdel(std::FILE* fp);
