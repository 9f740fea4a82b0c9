#include "toolkit/editors.h"

#include <cstring>

#include "console/console.h"
#include "platform/text.h"
#include "toolkit/beep.h"

namespace {

constexpr int scan_up = pckey::scan(pckey::up), scan_left = pckey::scan(pckey::left);
constexpr int scan_right = pckey::scan(pckey::right), scan_down = pckey::scan(pckey::down);
constexpr int scan_del = pckey::scan(pckey::del), scan_btab = pckey::scan(pckey::btab);

// What tells the three editors apart.
struct style {
  bool field_keys;   // arrows, TAB, Shift-TAB and ESC end the edit (ggline)
  bool fold;         // letters in upper case
  bool blank_rest;   // the first character blanks the rest of the field
  bool esc_cancels;  // ESC returns escline_cancel
  bool loud;         // other control codes beep
};

constexpr style gg{true, true, true, false, false};
constexpr style gt{true, false, true, false, false};
constexpr style gl{false, false, true, false, false};
constexpr style es{false, false, false, true, true};

struct editor {
  const style& how;
  int maxlen;
  char buf[81] = {};
  int cp = 0;

  // Erases the last character typed; beeps when there is none.
  void erase() {
    if (cp == 0) {
      beep();
      return;
    }
    --cp;
    con_putc(pckey::bksp);
    con_putc(' ');
    con_putc(pckey::bksp);
  }

  // Stores and echoes a printable character; beeps when the field is full.
  void add(int c) {
    if (cp >= maxlen) {
      beep();
      return;
    }
    if (how.fold) c = upper(c);
    con_putc(c);
    buf[cp++] = static_cast<char>(c);
    if (cp == 1 && how.blank_rest) blank_rest();
  }

  // Blanks the old contents behind the first character typed.
  void blank_rest() {
    int x = con_wherex();
    int y = con_wherey();
    for (int i = 1; i < maxlen; ++i) con_putc(' ');
    con_goto(x, y);
  }

  // A key without a character code; returns the field move it ends with, or 0.
  int extended(int scan) {
    if (cp > 0 && scan == scan_del) scan = scan_left;
    if (scan == scan_left) {
      if (cp > 0) {
        erase();
        return 0;
      }
      if (how.field_keys) return mv_left;
      beep();
      return 0;
    }
    if (how.field_keys) {
      switch (scan) {
        case scan_up: return mv_up;
        case scan_right: return mv_right;
        case scan_down: return mv_down;
        case scan_btab: return mv_left;
      }
    }
    beep();
    return 0;
  }

  // Hands the typed text to the caller, only when something was typed.
  void finish(char* rstr) {
    buf[cp] = '\0';
    if (cp > 0) std::memcpy(rstr, buf, static_cast<std::size_t>(cp) + 1);
  }
};

bool printable(int c) { return c >= 32 && c <= 126; }

// The field width an editor works with: the working buffer holds 80.
int width(int maxlen) { return maxlen < 0 ? 0 : (maxlen > 80 ? 80 : maxlen); }

// Reads the next code as ggline sees it: TAB counts as ENTER.
int next_field_code() {
  int c = con_key();
  return c == pckey::tab ? pckey::enter : c;
}

// The loop of the field editors: the result tells where to move next.
int field_line(const style& how, char* rstr, int maxlen) {
  editor ed{how, width(maxlen)};
  int result = 0;
  int c = next_field_code();
  if (c == pckey::esc) return mv_esc;
  while (c != pckey::enter && result == 0) {
    if (c == 0) {
      result = ed.extended(con_key());
      if (result) break;
    } else if (c == pckey::bksp) {
      ed.erase();
    } else if (printable(c)) {
      ed.add(c);
    }
    c = next_field_code();
    if (c == pckey::esc) result = mv_esc;
  }
  if (result == mv_esc) return mv_esc;
  if (c == pckey::enter) result = mv_right;
  ed.finish(rstr);
  return result;
}

}  // namespace

// Edits an entry form field; the result tells where to move next.
int ggline(char* rstr, int maxlen) { return field_line(gg, rstr, maxlen); }

// Edits a field of text, letters as typed; the result as ggline's.
int ggtext(char* rstr, int maxlen) { return field_line(gt, rstr, maxlen); }

namespace {

// The loop shared by gline and escline.
int plain_line(const style& how, char* rstr, int maxlen) {
  editor ed{how, width(maxlen)};
  for (int c = con_key(); c != pckey::enter; c = con_key()) {
    if (c == pckey::esc && how.esc_cancels) return escline_cancel;
    if (c == 0)
      ed.extended(con_key());
    else if (c == pckey::bksp)
      ed.erase();
    else if (printable(c))
      ed.add(c);
    else if (how.loud)
      beep();
  }
  ed.finish(rstr);
  return ed.cp;
}

}  // namespace

// Edits the data file name.
int gline(char* rstr, int maxlen) { return plain_line(gl, rstr, maxlen); }

// Edits an output or import file name; ESC cancels.
int escline(char* rstr, int maxlen) { return plain_line(es, rstr, maxlen); }
