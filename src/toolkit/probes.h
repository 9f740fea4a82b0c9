// File and disk probes.
#pragma once

#include <cstdint>

// 1 when the named file opens for reading, else 0 (a directory gives 0).
int ckfile(const char* fname);
// Free bytes on the drive of a name such as the data file's name.
std::uint64_t diskavail(const char* drive);
