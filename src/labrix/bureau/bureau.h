// The bureau list BUREAU.LST and the prefix table built from it.
#pragma once

#include <compare>
#include <cstdint>

// One prefix and the country key of its country: the DPX for a country
// with an incoming QSL bureau, "^" and the DPX for one without.
struct cpx {
  char apx[12];
  char dpx[7];
};

inline constexpr int cpx_room = 2500;

extern cpx* cptr;  // sorted by apx, numpx entries
extern int numpx;

// A prefix of up to 11 characters as two big-endian words, zeros after
// it: keys compare as their prefixes do with strcmp.
struct pxkey {
  std::uint64_t hi, lo;
  friend auto operator<=>(const pxkey&, const pxkey&) = default;
};

// The table's search keys: the key of every entry's prefix in table order,
// and where the entries of each first byte begin (entries from[c] to
// from[c + 1] begin with c).
struct cpxindex {
  const pxkey* key;
  int n;  // the entries of the table when the keys were made
  const int* from;
};

// The keys of the table as cptr and numpx hold it.  maketbl makes them
// with the table; they are made again when cptr or numpx have been set
// anew since (tests and tools set a table of their own).
const cpxindex& cpxkeys();

// Reads BUREAU.LST (current directory, then the directory LBXPATH names,
// then the list installed with the program) into the table and returns
// the count of entries; a bad line ends the program through tblerr.
int maketbl();
// The name of the country whose key is key, as the first line of the list
// that gives the key writes it; "" for a key no line gives ("^^^").
const char* ctyname(const char* key);
// The bureau list error screen for the line as read; exits with 255.
[[noreturn]] void tblerr(const char* str);
