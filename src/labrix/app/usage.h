// What "labrix --help" and "labrix --version" print, before the terminal
// is taken.
#pragma once

#include <string>

// The text that the arguments ask for on standard output instead of a run:
// the usage for "--help", the version for "--version" (the first of the two
// given wins); empty when neither is given.
std::string cliinfo(int num, const char* const* args);
