// Pop-up windows over the main screen, and centred text.
#pragma once

#include "console/console.h"

// A window slot: its rectangle, colours and the cells saved under it.
struct windstr {
  int l, u, r, d;
  int tc, bc;
  unsigned char buff[con_rows * con_cols * 2];  // room for the whole screen
  bool saved;                                   // buff holds cells (a slot never opened restores nothing)
};

// The most cells a slot saves under it: two bytes a cell.
inline constexpr int slot_cells = sizeof(windstr::buff) / 2;

extern windstr windx[2];  // the two slots, 0 and 1
extern int maintext_w;    // the main screen's text colour
extern int mainback_w;    // the main screen's background colour

// Remembers the main colours and makes them current.
void setmain_w(int tc, int bc);
// True when the rectangle lies on the screen and its cells fit a slot.
bool fits_w(int l, int u, int r, int d);
// Stores a slot's rectangle and colours; nothing is drawn.  A rectangle
// that does not fit is a fault of the program, which aborts on it.
void define_w(int n, int l, int u, int r, int d, int tc, int bc);
// Saves the cells under slot n, makes it current and clears it in its colours.
void open_w(int n);
// Makes slot n current again, without saving or clearing.
void return_w(int n);
// Puts back the cells saved under slot n and returns to the main screen.
void close_w(int n);
// Writes text centred on a row of slot n (kept within it), the row cleared first.
void ctext_w(int n, int line, const char* ptr);
// Shows a running count (from 1) in the current window when n is a multiple of 10:
// the words from column col of row line, n after them.  The words are
// written the first time (n is 10) and stay; later counts rewrite the
// number alone.
void count_w(int col, int line, const char* words, int n);
// Shows at once what count_w shows for each count from from + 1 to to:
// the words when 10 is among them, and the last multiple of 10 among
// them.
void counts_w(int col, int line, const char* words, int from, int to);
// Makes the whole screen current in the main colours, nothing cleared.
void retmain_w();
// The whole screen current and cleared in the main colours.
void clrmain_w();

// The text attribute the screen had when the program started.
int getattr();
// Writes text centred on a screen row (kept within the screen), the row
// cleared first; even lengths stand one column left of centre.
void ctext(int line, const char* ptr);
// ostr receives istr preceded by the blanks that centre it in flen columns.
void centstr(int flen, char* ostr, const char* istr);
