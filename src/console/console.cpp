/*
 * Keeps an 80x25 cell screen, its current window, cursor and attribute in one shared state record,
 * and changes them in memory. Written text passes through con_putc, which places glyphs or moves
 * the cursor, wrapping and scrolling inside the window. The back end gets the finished cells only
 * when con_flush, con_key or con_stop hands them over; con_tick calls con_flush now and then
 * during long output. con_init must come first, since it resets the state and installs the back
 * end that con_key needs.
 */
#include "console/console.h"

#include <charconv>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/signals.h"

namespace {

struct state {
  screen scr{};
  backend* be = nullptr;
  // Window edges are inclusive screen positions, while x and y count from 1 inside the window:
  // with l = 10, x = 3 is screen column 12.
  int l = 1, u = 1, r = con_cols, d = con_rows;  // current window
  int x = 1, y = 1;                              // cursor in the window
  int attr = 0x07;
  int start = 0x07;
  // -1 means none, because 0 is itself a possible scan code.
  int pending = -1;  // scan code still to deliver
  unsigned writes = 0;
  std::chrono::steady_clock::time_point shown{};
};

state st;

// No range check: col must be 1 to 80 and row 1 to 25. Column 1 of row 2 is index 80.
cell& at(int col, int row) { return st.scr.cells[(row - 1) * con_cols + (col - 1)]; }

// The hardware cursor follows the text cursor.
void sync_cursor() {
  st.scr.curx = st.l + st.x - 1;
  st.scr.cury = st.u + st.y - 1;
  st.scr.curhidden = false;
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void scroll_up() {
  // Goes from the top down, so each row is read before it is overwritten.
  for (int row = st.u; row < st.d; ++row)
    for (int col = st.l; col <= st.r; ++col) at(col, row) = at(col, row + 1);
  for (int col = st.l; col <= st.r; ++col) at(col, st.d) = static_cast<cell>(st.attr << 8 | ' ');
}

void linefeed() {
  if (st.u + st.y - 1 >= st.d)
    scroll_up();
  else
    ++st.y;
}

void put_glyph(int c) {
  at(st.l + st.x - 1, st.u + st.y - 1) = static_cast<cell>((st.attr & 0xff) << 8 | (c & 0xff));
  // Wraps as soon as the last column is filled, so a glyph in the window's bottom right cell
  // scrolls the window at once.
  if (st.l + st.x - 1 >= st.r) {
    st.x = 1;
    linefeed();
  } else {
    ++st.x;
  }
}

}  // namespace

void con_init(backend* b, int attr) {
  st = state{};
  st.be = b;
  st.attr = attr & 0xff;
  st.start = st.attr;
  for (cell& c : st.scr.cells) c = static_cast<cell>(st.attr << 8 | ' ');
  sync_cursor();
  stop_action(con_signalled);  // a stop signal ends the program through the back end
}

backend* con_backend() { return st.be; }
const screen& con_screen() { return st.scr; }

void con_window(int l, int u, int r, int d) {
  // Each far edge is clamped against the near one already corrected, so the window has at least
  // one cell: l = 90, r = 5 gives 80 and 80.
  l = clamp(l, 1, con_cols);
  r = clamp(r, l, con_cols);
  u = clamp(u, 1, con_rows);
  d = clamp(d, u, con_rows);
  st.l = l, st.u = u, st.r = r, st.d = d;
  st.x = 1, st.y = 1;
  sync_cursor();
}

void con_clear() {
  for (int row = st.u; row <= st.d; ++row)
    for (int col = st.l; col <= st.r; ++col) at(col, row) = static_cast<cell>(st.attr << 8 | ' ');
  st.x = 1, st.y = 1;
  sync_cursor();
  con_tick();
}

void con_goto(int x, int y) {
  // A position outside the window is ignored and the cursor stays where it was.
  if (x < 1 || y < 1 || st.l + x - 1 > st.r || st.u + y - 1 > st.d) return;
  st.x = x, st.y = y;
  sync_cursor();
}

int con_wherex() { return st.x; }
int con_wherey() { return st.y; }

void con_clreol() {
  int row = st.u + st.y - 1;
  for (int col = st.l + st.x - 1; col <= st.r; ++col) at(col, row) = static_cast<cell>(st.attr << 8 | ' ');
  sync_cursor();
}

void con_putc(int c) {
  switch (c & 0xff) {
    case 7:
      if (st.be) st.be->bell();
      return;
    case 8:
      // Stops at column 1 and erases nothing.
      if (st.x > 1) --st.x;
      break;
    case 13: st.x = 1; break;
    case 10: linefeed(); break;
    default: put_glyph(c);
  }
  sync_cursor();
  con_tick();
}

void con_puts(const char* s) {
  while (*s) con_putc(static_cast<unsigned char>(*s++));
}

// Formats into a buffer on the stack, and into one on the heap only when
// the text is longer: progress counts are written a great many times.
void con_putint(int n) {
  // The longest 32-bit int takes 11 characters; one byte is held back for the terminator.
  char digits[16];
  auto r = std::to_chars(digits, digits + sizeof digits - 1, n);
  *r.ptr = '\0';
  con_puts(digits);
}

void con_printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  // The first vsnprintf uses up ap, so the second pass needs its own copy.
  va_copy(ap2, ap);
  char line[256];
  int n = std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  // n leaves out the terminator: 255 characters still fit, 256 go to the heap. An empty result or
  // a format error writes nothing.
  if (n > 0 && static_cast<std::size_t>(n) < sizeof line) {
    con_puts(line);
  } else if (n > 0) {
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, ap2);
    con_puts(buf.data());
  }
  va_end(ap2);
}

void con_color(int fg) { st.attr = (st.attr & 0xf0) | (fg & 0x0f); }
// Mask 0x8f keeps the foreground and bit 7: 0x07 with bg 1 becomes 0x17.
void con_back(int bg) { st.attr = (st.attr & 0x8f) | ((bg & 0x07) << 4); }
void con_attr(int attr) { st.attr = attr & 0xff; }
int con_getattr() { return st.attr; }
int con_startattr() { return st.start; }

// Takes screen coordinates, not window ones, and does not clamp them. The buffer needs two bytes
// per cell, 4000 for the full screen.
void con_save(int l, int u, int r, int d, unsigned char* buf) {
  for (int row = u; row <= d; ++row)
    for (int col = l; col <= r; ++col) {
      cell c = at(col, row);
      *buf++ = static_cast<unsigned char>(c & 0xff);
      *buf++ = static_cast<unsigned char>(c >> 8);
    }
}

void con_restore(int l, int u, int r, int d, const unsigned char* buf) {
  for (int row = u; row <= d; ++row)
    for (int col = l; col <= r; ++col, buf += 2) at(col, row) = static_cast<cell>(buf[1] << 8 | buf[0]);
  con_tick();
}

int con_key() {
  if (st.pending >= 0) {
    int scan = st.pending;
    st.pending = -1;
    return scan;
  }
  int word = st.be->key(st.scr);
  st.shown = std::chrono::steady_clock::now();
  // A word of 0x3B00 returns 0 now and 0x3B on the next call, without asking the back end again.
  if ((word & 0xff) == 0) {
    st.pending = (word >> 8) & 0xff;
    return 0;
  }
  return word & 0xff;
}

void con_cursor(int row, int col) {
  // The old position is kept while hidden; the next sync_cursor shows the cursor again at the text
  // position.
  if (row >= con_rows) {
    st.scr.curhidden = true;
    return;
  }
  st.scr.curx = col + 1;
  st.scr.cury = row + 1;
  st.scr.curhidden = false;
}

void con_flush() {
  if (st.be) st.be->show(st.scr);
  st.shown = std::chrono::steady_clock::now();
}

// Long runs write a great deal; the terminal is brought up to date at most
// every few tens of milliseconds, and the clock is read only now and then.
void con_tick() {
  // Only every 256th call gets as far as reading the clock.
  if (++st.writes % 256 != 0) return;
  auto now = std::chrono::steady_clock::now();
  if (now - st.shown > std::chrono::milliseconds(40)) con_flush();
}

void con_stop(int code) {
  if (st.be) st.be->stop(st.scr, code);
  // Reached only without a back end, as its stop does not return.
  std::exit(code);
}

void con_signalled(int sig) {
  if (st.be) st.be->signalled(sig);
  std::exit(128 + sig);
}
