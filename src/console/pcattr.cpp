#include "console/pcattr.h"

namespace {

// PC colours 0-7 as curses colour numbers.
constexpr int to_curses[8] = {
    0,  // black      COLOR_BLACK
    4,  // blue       COLOR_BLUE
    2,  // green      COLOR_GREEN
    6,  // cyan       COLOR_CYAN
    1,  // red        COLOR_RED
    5,  // magenta    COLOR_MAGENTA
    3,  // brown      COLOR_YELLOW
    7,  // light grey COLOR_WHITE
};

// The one pair formula: light grey on black is 0, bright foregrounds
// follow the 64 pairs of the dark ones.
int slot(int fg, int bg) { return (fg & 8) * 8 + (7 - (fg & 7)) * 8 + (bg & 7); }

// The foreground as drawn: bright kept only where it is a colour.
int shown_fg(int attr, bool sixteen) { return sixteen ? attr & 0x0f : attr & 0x07; }

}  // namespace

int pc_curses(int pc) { return to_curses[pc & 7] + (pc & 8); }

bool pc_sixteen(int colours, int pairs) { return colours >= 16 && pairs >= pc_pairs16; }

int pc_pair(int fg, int bg, int start, bool sixteen) {
  int s = slot(shown_fg(start, sixteen), (start >> 4) & 7);
  int n = slot(fg, bg);
  if (n == s) return 0;
  if (n == 0) return s;
  return n;
}

pclook pcattr(int attr, int start, int colours, int pairs) {
  bool coloured = colours >= 8 && pairs >= pc_pairs8;
  bool sixteen = coloured && pc_sixteen(colours, pairs);
  int fg = attr & 0x0f;
  int bg = (attr >> 4) & 7;
  pclook l{};
  l.fg = pc_curses(shown_fg(attr, sixteen));
  l.bg = pc_curses(bg);
  l.pair = coloured ? pc_pair(shown_fg(attr, sixteen), bg, start, sixteen) : 0;
  l.bold = !sixteen && (fg & 8) != 0;
  l.blink = (attr & 0x80) != 0;
  l.reverse = !coloured && (bg == 7 || (bg != 0 && (fg & 7) == 0));
  return l;
}
