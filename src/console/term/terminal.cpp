#include "console/term/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "console/cp437.h"
#include "console/pcattr.h"
#include "console/pckeys.h"
#include "console/term/keymap.h"
#include "console/term/takeover.h"
#include "platform/signals.h"

namespace {

// Reads the rest of a CSI or SS3 sequence: parameters and intermediates
// (0x20 to 0x3f), then the final byte.
void skip_sequence(bool ss3) {
  wint_t c = 0;
  wtimeout(stdscr, 25);
  for (int n = 0; n < 32; ++n) {
    if (wget_wch(stdscr, &c) != OK) break;
    if (ss3 || c < 0x20 || c > 0x3f) break;
  }
}

// After an ESC, what follows at once: a CSI or SS3 sequence is a key that
// the terminal type does not describe, read to its end and dropped (-1);
// a letter or digit is that key with Alt (its PC key word).  Anything
// else is left to be read, and the ESC stands (-2).
int after_esc() {
  wint_t c = 0;
  wtimeout(stdscr, 0);
  int r = wget_wch(stdscr, &c);
  int result = -2;
  if (r == OK && (c == '[' || c == 'O')) {
    skip_sequence(c == 'O');
    result = -1;
  } else if (r == OK && pc_altkey(static_cast<int>(c)) >= 0) {
    result = pc_altkey(static_cast<int>(c));
  } else if (r == OK) {
    unget_wch(static_cast<wchar_t>(c));
  } else if (r == KEY_CODE_YES) {
    ungetch(static_cast<int>(c));
  }
  wtimeout(stdscr, -1);
  return result;
}

// After a CR: a terminal in newline mode sends Return as CR LF, so an LF
// that has already arrived behind the CR belongs to it and is dropped.
// Anything else is left to be read; an LF on its own is Ctrl-J.
void after_cr() {
  wint_t c = 0;
  wtimeout(stdscr, 0);
  int r = wget_wch(stdscr, &c);
  if (r == OK && c != '\n') unget_wch(static_cast<wchar_t>(c));
  if (r == KEY_CODE_YES) ungetch(static_cast<int>(c));
  wtimeout(stdscr, -1);
}

// Is the terminal too small for the 80x25 screen.
bool too_small() { return LINES < con_rows || COLS < con_cols; }

// One screen row as text, trailing blanks cut.
std::string plain_row(const screen& s, int row, bool utf8) {
  std::string out;
  std::size_t kept = 0;
  for (int col = 0; col < con_cols; ++col) {
    auto b = static_cast<unsigned char>(s.cells[row * con_cols + col] & 0xff);
    if (b != ' ' && b != 0) {
      put_utf8(out, cp437_show(b, utf8));
      kept = out.size();
    } else {
      out += ' ';
    }
  }
  out.resize(kept);
  return out;
}

}  // namespace

std::string screen_plain(const screen& s, bool utf8) {
  std::string rows[con_rows];
  int first = -1, last = -1;
  for (int row = 0; row < con_rows; ++row) {
    rows[row] = plain_row(s, row, utf8);
    if (rows[row].empty()) continue;
    if (first < 0) first = row;
    last = row;
  }
  std::string out;
  for (int row = first; first >= 0 && row <= last; ++row) out += rows[row] + "\n";
  return out;
}

terminal::terminal() {
  static bool hooked = false;
  take_tty();
  if (!hooked) std::atexit(give_tty);  // every way out gives the terminal back
  hooked = true;
  utf8 = cp437_utf8(nl_langinfo(CODESET));
  for (int b = 0; b < 256; ++b) {
    char32_t g = cp437_show(static_cast<unsigned char>(b), utf8);
    if (utf8 && wcwidth(static_cast<wchar_t>(g)) != 1)
      g = static_cast<char32_t>(cp437_ascii(static_cast<unsigned char>(b)));
    glyphs[b] = static_cast<wchar_t>(g);
  }
  colours = has_colors() ? COLORS : 0;
  pairs = has_colors() ? COLOR_PAIRS : 0;
  sixteen = pc_sixteen(colours, pairs);
  erase();
}

terminal::~terminal() { give_tty(); }

// Makes every colour pair up front for the start attribute.
void terminal::make_pairs(int start) {
  paired = start;
  if (colours < 8 || pairs < pc_pairs8) return;
  int fgs = sixteen ? 16 : 8;
  for (int fg = 0; fg < fgs; ++fg)
    for (int bg = 0; bg < 8; ++bg) {
      int n = pc_pair(fg, bg, start, sixteen);
      if (n != 0)
        init_pair(static_cast<short>(n), static_cast<short>(pc_curses(fg)), static_cast<short>(pc_curses(bg)));
    }
}

// Draws one cell at a zero-based row and column.
void terminal::put(int row, int col, cell c) {
  pclook l = pcattr(c >> 8, paired, colours, pairs);
  attr_t a = A_NORMAL;
  if (l.bold) a |= A_BOLD;
  if (l.blink) a |= A_BLINK;
  if (l.reverse) a |= A_REVERSE;
  wchar_t w[2] = {glyphs[c & 0xff], L'\0'};
  cchar_t cc;
  setcchar(&cc, w, a, static_cast<short>(l.pair), nullptr);
  mvadd_wch(row, col, &cc);
}

// The hardware cursor where the screen has it, or hidden.
void terminal::place_cursor(const screen& s) {
  int want = s.curhidden ? 0 : 1;
  if (want != cursor) curs_set(want);
  cursor = want;
  if (s.curhidden) return;
  int row = s.cury < 1 ? 0 : (s.cury > con_rows ? con_rows - 1 : s.cury - 1);
  int col = s.curx < 1 ? 0 : (s.curx > con_cols ? con_cols - 1 : s.curx - 1);
  move(row, col);
}

// In a terminal too small for the screen: one message with the sizes.
void terminal::small_screen() {
  char lines[4][48];
  std::snprintf(lines[0], sizeof lines[0], "Terminal size too small");
  std::snprintf(lines[1], sizeof lines[1], "Width = %d Height = %d", COLS, LINES);
  std::snprintf(lines[2], sizeof lines[2], "LABRIX needs %d x %d", con_cols, con_rows);
  std::snprintf(lines[3], sizeof lines[3], "Please make the window larger");
  attrset(A_NORMAL);
  erase();
  for (int i = 0; i < 4 && i < LINES; ++i) mvaddnstr(i, 0, lines[i], COLS);
  curs_set(0);
  cursor = 0;
  refresh();
  valid = false;
}

// Pushes the cells that changed since the last time, then the cursor.
void terminal::show(const screen& s) {
  if (!tty_is_taken()) return;
  if (too_small()) return small_screen();
  int start = con_startattr();
  if (start != paired) {
    make_pairs(start);
    valid = false;
  }
  for (int i = 0; i < con_rows * con_cols; ++i) {
    if (valid && drawn[i] == s.cells[i]) continue;
    put(i / con_cols, i % con_cols, s.cells[i]);
    drawn[i] = s.cells[i];
  }
  valid = true;
  place_cursor(s);
  refresh();
}

// After a change of size: everything drawn again.
void terminal::redraw(const screen& s) {
  clear();
  valid = false;
  show(s);
}

// Waits for a key with a PC meaning; a signal from outside, or a terminal
// that has gone, ends the program here.
int terminal::key(const screen& s) {
  show(s);
  int errors = 0;
  for (;;) {
    if (int sig = stop_signal()) signalled(sig);
    wint_t wc = 0;
    int r = wget_wch(stdscr, &wc);
    if (r == ERR) {
      // A terminal that has gone away gives nothing but errors.
      if (!stop_signal() && ++errors >= 100) signalled(SIGHUP);
      continue;
    }
    errors = 0;
    bool fkey = r == KEY_CODE_YES;
    if (fkey && wc == KEY_RESIZE) {
      redraw(s);
      continue;
    }
    int word = pc_keyword(static_cast<int>(wc), fkey);
    if (word == pckey::esc && !fkey) word = after_esc();
    if (wc == '\r' && !fkey) after_cr();
    if (word == -2) word = pckey::esc;
    if (too_small()) continue;  // the screen cannot be seen: keys are dropped
    if (word >= 0) return word;
  }
}

void terminal::bell() {
  if (tty_is_taken()) beep();
}

// Ends the program for a signal from outside, with the terminal given back.
void terminal::signalled(int sig) {
  give_tty();
  std::fprintf(stderr, "labrix: ended by signal %d (%s)\n", sig, strsignal(sig));
  std::exit(128 + sig);
}

// Gives the terminal back, leaves what the last screen said on it, ends.
void terminal::stop(const screen& s, int code) {
  give_tty();
  std::fputs(screen_plain(s, utf8).c_str(), stdout);
  std::fflush(stdout);
  std::exit(code);
}
