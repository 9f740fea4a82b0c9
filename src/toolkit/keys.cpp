#include "toolkit/keys.h"

#include <cctype>

#include "console/console.h"
#include "toolkit/beep.h"

namespace {

bool is_alnum(int c) { return c < 128 && std::isalnum(c); }
int upper(int c) { return c < 128 ? std::toupper(c) : c; }

// Arrow scan codes as menu codes; 0 for any other scan code.
int arrow(int scan) {
  switch (scan) {
    case 72: return 4;
    case 77: return 1;
    case 80: return 2;
    case 75: return 3;
    default: return 0;
  }
}

// The common loop of the menu key readers.
int menukey(bool controls, bool fold) {
  int c = con_key();
  for (;;) {
    if (c == 27 || c == 13) return c;
    if (controls && c >= 1 && c <= 26) return c + 96;
    if (is_alnum(c)) return fold ? upper(c) : c;
    if (c == 0) {
      int a = arrow(con_key());
      if (a) return a;
    }
    beep();
    c = con_key();
  }
}

// Writes an answer at the cursor and leaves the cursor on it.
void show_at_cursor(char c) {
  int x = con_wherex();
  int y = con_wherey();
  con_putc(c);
  con_goto(x, y);
}

int read_upper() { return upper(con_key()); }

}  // namespace

int ctasar() { return menukey(true, true); }

int ascarw() { return menukey(false, false); }

char ynans() {
  int c = read_upper();
  while (c != 'Y' && c != 'N') {
    beep();
    c = read_upper();
  }
  con_putc(c);
  return static_cast<char>(c);
}

char dynans(char deflt) {
  show_at_cursor(deflt);
  int c = con_key();
  if (c == 13) return deflt;
  c = upper(c);
  while (c != 'Y' && c != 'N') {
    beep();
    c = read_upper();
  }
  con_putc(c);
  return static_cast<char>(c);
}

char dynesc(char deflt) {
  show_at_cursor(deflt);
  for (;;) {
    int c = read_upper();
    if (c == 13) return deflt;
    if (c == 27) return 27;
    if (c == 'Y' || c == 'N') {
      con_putc(c);
      return static_cast<char>(c);
    }
    beep();
  }
}

void hide_cur() { con_cursor(25, 0); }
