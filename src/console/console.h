// The text console: an 80x25 screen of cells (character byte and PC
// attribute) with a current window, cursor and attribute, and a keyboard
// that delivers PC key codes.  Every screen of the program goes through
// these operations; a back end (the terminal, or the headless twin used by
// the tests) only draws the cells and supplies the keys.
#pragma once

#include <cstdint>

inline constexpr int con_cols = 80;
inline constexpr int con_rows = 25;

// One cell: character in the low byte, attribute in the high byte.
using cell = std::uint16_t;

// What the back ends see of the console.
struct screen {
  cell cells[con_rows * con_cols];  // (row - 1) * 80 + (col - 1)
  int curx, cury;                   // hardware cursor, screen column and row from 1
  bool curhidden;                   // cursor parked below the screen
};

// A back end: draws the screen and delivers keys as PC key words
// (scan << 8 | ascii, ascii 0 for a key without a character code).
class backend {
 public:
  virtual ~backend() = default;
  virtual int key(const screen& s) = 0;  // waits; the screen is up to date first
  virtual void show(const screen& s) = 0;
  virtual void bell() = 0;
  // Ends the process with code, the terminal given back first.
  [[noreturn]] virtual void stop(const screen& s, int code) = 0;
  // Ends the process for a stop signal from outside (code 128 + sig), the
  // terminal given back first.
  [[noreturn]] virtual void signalled(int sig) = 0;
};

// Installs the back end and resets the screen to blanks in attr.
void con_init(backend* b, int attr);
// The back end installed; none before con_init.
backend* con_backend();
// The screen as it stands: cells, cursor, window.
const screen& con_screen();

// The current window, screen columns and rows from 1.
void con_window(int l, int u, int r, int d);
void con_clear();             // clear the window, cursor to 1,1
void con_goto(int x, int y);  // window-relative, from 1
int con_wherex();             // the cursor's column in the window
int con_wherey();             // the cursor's row in the window
void con_clreol();            // cursor to the window's right edge

// Writing at the cursor: wraps at the window's right edge, scrolls at its
// bottom; BEL rings, BACKSPACE steps back, CR to column 1, LF one row down.
void con_putc(int c);
// Writes a text, byte by byte as con_putc.
void con_puts(const char* s);
// Writes a text formatted as by printf.
void con_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void con_putint(int n);  // in decimal, as %d (progress counts)

void con_color(int fg);   // foreground, low four bits
void con_back(int bg);    // background, low three bits
void con_attr(int attr);  // whole attribute
int con_getattr();        // the current attribute
int con_startattr();      // the attribute given to con_init

// Rectangles, two bytes per cell (character, attribute), row by row.
void con_save(int l, int u, int r, int d, unsigned char* buf);           // screen to buf
void con_restore(int l, int u, int r, int d, const unsigned char* buf);  // buf to screen

// One key code: a key without a character code gives 0, then its scan code.
int con_key();

// Hardware cursor at a zero-based row and column; row 25 hides it.
void con_cursor(int row, int col);

// Brings the back end up to date now.
void con_flush();
// Counts a write and brings the back end up to date every few tens of
// milliseconds; cheap when called often.
void con_tick();

// Ends the process with the terminal given back.
[[noreturn]] void con_stop(int code);
// Ends the process for a stop signal, with the terminal given back.
[[noreturn]] void con_signalled(int sig);
