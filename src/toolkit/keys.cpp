#include "toolkit/keys.h"

#include <cctype>

#include "console/console.h"
#include "platform/text.h"
#include "toolkit/beep.h"

namespace {

bool is_alnum(int c) { return c >= 0 && c < 128 && std::isalnum(c); }

// Arrow scan codes as menu codes; 0 for any other scan code.
int arrow(int scan) {
  switch (scan) {
    case pckey::scan(pckey::up): return mv_up;
    case pckey::scan(pckey::right): return mv_right;
    case pckey::scan(pckey::down): return mv_down;
    case pckey::scan(pckey::left): return mv_left;
    default: return 0;
  }
}

// The common loop of the menu key readers.
int menuread(bool controls, bool fold) {
  int c = con_key();
  for (;;) {
    if (c == pckey::esc || c == pckey::enter) return c;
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

// Key codes of a yes/no question, one at a time and in upper case.  A key
// without a character code counts as two keys, but its scan code is never
// an answer (Shift-F6 comes as 0 and 'Y').
class answer_keys {
 public:
  int next() {
    int c = con_key();
    if (scan_next) {
      scan_next = false;
      return -1;
    }
    if (c == 0) scan_next = true;
    return upper(c);
  }

 private:
  bool scan_next = false;
};

bool yes_no(int c) { return c == 'Y' || c == 'N'; }

// Reads until Y or N, beeping at every other code, starting with c.
int until_yes_no(answer_keys& in, int c) {
  while (!yes_no(c)) {
    beep();
    c = in.next();
  }
  return c;
}

// Writes an answer at the cursor and leaves the cursor on it.
void show_at_cursor(char c) {
  int x = con_wherex();
  int y = con_wherey();
  con_putc(static_cast<unsigned char>(c));
  con_goto(x, y);
}

// Yes/no with a default that ENTER takes as the first key; ESC at any
// time gives 27 when esc is true.
char defaulted(char deflt, bool esc) {
  show_at_cursor(deflt);
  answer_keys in;
  int c = in.next();
  if (c == pckey::enter) return deflt;
  while (!yes_no(c)) {
    if (esc && c == pckey::esc) return pckey::esc;
    beep();
    c = in.next();
  }
  con_putc(c);
  return static_cast<char>(c);
}

}  // namespace

int ctasar() { return menuread(true, true); }

int ascarw() { return menuread(false, false); }

char ynans() {
  answer_keys in;
  int c = until_yes_no(in, in.next());
  con_putc(c);
  return static_cast<char>(c);
}

char dynans(char deflt) { return defaulted(deflt, false); }

char dynansesc(char deflt) { return defaulted(deflt, true); }

char dynesc(char deflt) {
  show_at_cursor(deflt);
  answer_keys in;
  for (;;) {
    int c = in.next();
    if (c == pckey::enter) return deflt;
    if (c == pckey::esc) return pckey::esc;
    if (yes_no(c)) {
      con_putc(c);
      return static_cast<char>(c);
    }
    beep();
  }
}

void hide_cur() { con_cursor(25, 0); }

void anykey() {
  if (con_key() == 0) con_key();
}
