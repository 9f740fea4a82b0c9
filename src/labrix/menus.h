// Full-screen menus: the menu tables, the menu driver and the print labels
// and import data menus.
#pragma once

// A menu line: column and row of its first character, and its text.
struct mform {
  int x, y;
  char prompt[81];
};

extern const mform mmen[6];    // main menu, 4 items
extern const mform prlmen[6];  // print labels menu, 4 items
extern const mform impmen[9];  // import data menu, 7 items
extern const mform rdgen[6];   // generic format menu, 3 items

// Shows a menu of inum lines, the first act of them items, and returns the
// highlighted index on ENTER, 27 on ESC, or the letter or digit that ctasar
// delivered.
int menuctl(const mform* mptr, int inum, int act);
// The item a menu choice stands for: an index as menuctl returned it, or
// the item whose letter in keys (one per item, in order) it is; -1 for
// neither.
int menuitem(int opt, const char* keys);
// Draws a menu with item sel highlighted.
void prmen(const mform* menptr, int totnum, int active, int sel);
// Runs the print labels menu until the operator returns; returns 0.
int prnmenu();
// Runs the import data menu until the operator returns; returns 0.
int importmenu();
