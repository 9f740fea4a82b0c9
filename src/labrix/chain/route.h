// Where a label's card travels: its routing call, which gives the label's
// country key and its place among the labels of its bureau.  The card goes
// to the manager the fourth line names ("via CALL"), else to the home call
// of a guest or portable call (EA8/DL1ABC: DL1ABC), else to the worked
// call itself; a fourth line that ends in "direct" sends it direct only.
// Derived from the record's texts alone, whenever the record is stored.
#pragma once

#include <cstddef>

struct qsl;

struct routing {
  char call[12];  // the routing call, ended by a NUL
  bool direct;    // the card goes direct only: no bureau
};

// The routing of a label of worked call with fourth line q4 (each a
// record's field, taken up to its NUL or its width).
routing routeof(const char (&call)[12], const char (&q4)[36]);
routing routeof(const qsl* r);

// True when s (n characters) counts as a call where a fourth line names a
// manager: letters and digits, at least one of each, and at most one "/"
// between two such runs; at most 11 characters.
bool iscall(const char* s, std::size_t n);
// The home call of a guest or portable call: of the parts between its
// slashes, the longest that holds a digit and ends in a letter (EA8, OH0,
// KH6, 3D2 and P, M, MM, QRP or a digit end in none); the whole call when
// it holds no slash or no single longest such part.  Puts at most 11
// characters and a NUL at out.
void homecall(const char* s, std::size_t n, char (&out)[12]);
