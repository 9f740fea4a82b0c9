#include "toolkit/windows.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "console/console.h"

windstr windx[2];
int maintext_w = 15;
int mainback_w = 1;

namespace {
void set_colors(int tc, int bc) {
  con_color(tc);
  con_back(bc);
}

// Clears a row of the current window, height rows high, and writes text
// on it from column col; the row is kept within the window and the column
// at 1 or more.
void putrow(int col, int line, int height, const char* ptr) {
  if (col < 1) col = 1;
  if (line < 1) line = 1;
  if (line > height) line = height;
  con_goto(1, line);
  con_clreol();
  con_goto(col, line);
  con_puts(ptr);
}

int textlen(const char* ptr) { return static_cast<int>(std::strlen(ptr)); }
}  // namespace

// Remembers the main colours and makes them current.
void setmain_w(int tc, int bc) {
  maintext_w = tc;
  mainback_w = bc;
  set_colors(tc, bc);
}

bool fits_w(int l, int u, int r, int d) {
  bool on_screen = 1 <= l && l <= r && r <= con_cols && 1 <= u && u <= d && d <= con_rows;
  return on_screen && (r - l + 1) * (d - u + 1) <= slot_cells;
}

void define_w(int n, int l, int u, int r, int d, int tc, int bc) {
  if (n < 0 || n >= static_cast<int>(std::size(windx)) || !fits_w(l, u, r, d)) std::abort();
  windstr& w = windx[n];
  w.l = l, w.u = u, w.r = r, w.d = d;
  w.tc = tc, w.bc = bc;
}

// Saves the cells under the slot, then clears it in the slot's colours.
void open_w(int n) {
  windstr& w = windx[n];
  con_save(w.l, w.u, w.r, w.d, w.buff);
  w.saved = true;
  return_w(n);
  con_clear();
}

// Makes the slot current again, without saving or clearing.
void return_w(int n) {
  const windstr& w = windx[n];
  set_colors(w.tc, w.bc);
  con_window(w.l, w.u, w.r, w.d);
}

// Puts back the cells saved under the slot and returns to the main screen.
void close_w(int n) {
  const windstr& w = windx[n];
  if (w.saved) con_restore(w.l, w.u, w.r, w.d, w.buff);
  retmain_w();
}

// Writes text centred on a row of the slot, the row cleared first.
void ctext_w(int n, int line, const char* ptr) {
  const windstr& w = windx[n];
  int width = w.r - w.l + 1;
  int height = w.d - w.u + 1;
  putrow((width - textlen(ptr)) / 2 + 1, line, height, ptr);
}

void count_w(int col, int line, const char* words, int n) { counts_w(col, line, words, n - 1, n); }

void counts_w(int col, int line, const char* words, int from, int to) {
  int last = to / 10 * 10;
  if (last <= from) return;
  if (from < 10) {
    con_goto(col, line);
    con_puts(words);
  } else {
    con_goto(col + static_cast<int>(std::strlen(words)), line);
  }
  con_putint(last);
}

void retmain_w() {
  con_window(1, 1, con_cols, con_rows);
  set_colors(maintext_w, mainback_w);
}

void clrmain_w() {
  retmain_w();
  con_clear();
}

int getattr() { return con_startattr(); }

// Writes text centred on a screen row; even lengths stand one left of centre.
void ctext(int line, const char* ptr) { putrow((con_cols - textlen(ptr)) / 2, line, con_rows, ptr); }

void centstr(int flen, char* ostr, const char* istr) {
  int len = static_cast<int>(std::strlen(istr));
  int blanks = len > flen ? 0 : (flen - len) / 2;
  if (blanks > 80) blanks = 0;
  std::memset(ostr, ' ', static_cast<std::size_t>(blanks));
  std::memmove(ostr + blanks, istr, static_cast<std::size_t>(len) + 1);
}
