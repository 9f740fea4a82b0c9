// Pop-up windows over the main screen, and centred text.
#pragma once

#include "console/console.h"

// A window slot: its rectangle, colours and the cells saved under it.
struct windstr {
  int l, u, r, d;
  int tc, bc;
  unsigned char buff[con_rows * con_cols * 2];  // room for the whole screen
  bool saved;  // buff holds cells (a slot never opened restores nothing)
};

// The most cells a slot saves under it: two bytes a cell.
inline constexpr int slot_cells = sizeof(windstr::buff) / 2;

extern windstr windx[2];
extern int maintext_w;
extern int mainback_w;

void setmain_w(int tc, int bc);
// True when the rectangle lies on the screen and its cells fit a slot.
bool fits_w(int l, int u, int r, int d);
// Stores a slot's rectangle and colours; nothing is drawn.  A rectangle
// that does not fit is a fault of the program, which aborts on it.
void define_w(int n, int l, int u, int r, int d, int tc, int bc);
void open_w(int n);
void return_w(int n);
void close_w(int n);
void ctext_w(int n, int line, const char* ptr);
void retmain_w();
// The whole screen current and cleared in the main colours.
void clrmain_w();

// The text attribute the screen had when the program started.
int getattr();
void ctext(int line, const char* ptr);
// ostr receives istr preceded by the blanks that centre it in flen columns.
void centstr(int flen, char* ostr, const char* istr);
