// The files installed with LABRIX (the bureau list, the label sheet
// table) and where they are found: in share/labrix beside the bin
// directory of the running program, so that an install into any prefix,
// an installed tree moved elsewhere and the package all find theirs, then
// in the directory configured when LABRIX was built.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The directories searched for installed files, in order.
std::vector<std::string> datadirs();
// The same for a program at exe and a configured directory: exe's
// ../share/labrix, then configured when it is another directory.  An
// empty exe (not known) or configured leaves its place out.
std::vector<std::string> datadirs_of(const std::filesystem::path& exe, const std::string& configured);
// The path of the installed file: the first directory of datadirs() that
// holds it as a regular file; none when none does.
std::optional<std::string> datafile(const std::string& name);
// The installed file opened with fopen's mode; nullptr when there is none
// or it does not open.
std::FILE* open_datafile(const std::string& name, const char* mode);

// The directory of the installed manual: share/doc/labrix beside the bin
// directory of the running program when the manual is there, else the one
// configured when LABRIX was built.
std::string docdir();

// Puts a fixed list in the place of the search (tests: none, or a scratch
// directory); datadirs_reset() goes back to the search.
void datadirs_set(std::vector<std::string> dirs);
// Goes back to the search after datadirs_set.
void datadirs_reset();
