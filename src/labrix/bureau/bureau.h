// The bureau list BUREAU.LST and the prefix table built from it.
#pragma once

// One prefix and the country key of its country: the DPX for a country
// with an incoming QSL bureau, "^" and the DPX for one without.
struct cpx {
  char apx[12];
  char dpx[7];
};

inline constexpr int cpx_room = 2500;

extern cpx* cptr;  // sorted by apx, numpx entries
extern int numpx;

// Reads BUREAU.LST (current directory, then the directory LBXPATH names,
// then the list installed with the program) into the table and returns
// the count of entries; a bad line ends the program through tblerr.
int maketbl();
// The bureau list error screen for the line as read; exits with 255.
[[noreturn]] void tblerr(const char* str);
