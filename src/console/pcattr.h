// PC text attributes as a terminal shows them.  An attribute byte holds
// the foreground (bits 0-3, PC colours 0-15), the background (bits 4-6,
// PC colours 0-7) and blink (bit 7).  PC colour order is black, blue,
// green, cyan, red, magenta, brown, light grey, then the bright eight;
// curses numbers its colours differently.  No curses here: colours are
// the plain numbers of <curses.h>, COLOR_BLACK 0, COLOR_RED 1,
// COLOR_GREEN 2, COLOR_YELLOW 3, COLOR_BLUE 4, COLOR_MAGENTA 5,
// COLOR_CYAN 6, COLOR_WHITE 7, and 8-15 their bright twins on a terminal
// of 16 colours or more.
#pragma once

// Colour pairs needed for the 8x8 pairs, and for 16 foregrounds by 8.
inline constexpr int pc_pairs8 = 64;
inline constexpr int pc_pairs16 = 128;

// How one attribute is drawn.
struct pclook {
  int fg;        // curses colour of the foreground
  int bg;        // curses colour of the background, 0-7
  int pair;      // colour pair; 0 is the terminal's own colours
  bool bold;     // bright foreground shown as bold
  bool blink;    // bit 7
  bool reverse;  // light background on a terminal without colours
};

// The curses colour number of a PC colour 0-15 (8-15 bright).
int pc_curses(int pc);

// Does a terminal with this many colours and colour pairs show the bright
// foregrounds as colours of their own (else as bold).
bool pc_sixteen(int colours, int pairs);

// The colour pair of a foreground and background (PC colours, the
// foreground already cut to 0-7 where bright is shown as bold).  The pairs
// are numbered by one formula, light grey on black giving pair 0, except
// that the colours of the start attribute trade places with light grey on
// black, so that they are always pair 0, the terminal's own colours.
int pc_pair(int fg, int bg, int start, bool sixteen);

// How the attribute attr is drawn on a terminal with this many colours
// (0 without colours) and colour pairs; start is the attribute the screen
// started with, shown in the terminal's own colours.
pclook pcattr(int attr, int start, int colours, int pairs);
