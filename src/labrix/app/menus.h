// Full-screen menus: the menu tables, the menu driver and the print labels
// and import data menus.
#pragma once

#include <cstddef>

// A menu line: column and row of its first character, its text, and on an
// item the key that chooses it (0 on the title and help lines).
struct mform {
  int x, y;
  char prompt[81];
  char key = 0;
};

// Each menu is one table: its items in order, each with its key, then the
// lines that are not items.  An item more is one row more.

// The main menu.
inline constexpr mform mmen[] = {
    {25, 10, "Enter QSO information", 'E'},
    {25, 12, "Print labels", 'P'},
    {25, 14, "Import data", 'I'},
    {25, 16, "List and change calls", 'L'},
    {25, 18, "Quit LABRIX", 'Q'},
    {28, 4, "LABRIX MAIN MENU"},
    {7, 23, "Press first letter to select, or highlight with arrow keys and <ENTER>"},
};

// The print labels menu.
inline constexpr mform prlmen[] = {
    {25, 10, "Print labels on printer", 'P'},
    {25, 13, "Write labels to file", 'W'},
    {25, 16, "Create comma delimiter format file", 'C'},
    {25, 19, "Create PDF label sheets", 'S'},
    {25, 22, "Return to main menu", 'R'},
    {28, 4, "PRINT LABELS MENU"},
    {7, 23, "Press first letter to select, or highlight with arrow keys and <ENTER>"},
};

// The import data menu; an item's index is the import type it starts
// (see imprd), and the last item returns.
inline constexpr mform impmen[] = {
    {20, 6, "CT label format import", 'C'},
    {20, 8, "NA label format import", 'N'},
    {20, 10, "LOG-EQF label format import", 'L'},
    {20, 12, "Generic label format import", 'G'},
    {20, 14, "Data file import (LABRIX produced)", 'D'},
    {20, 16, "LABRIX label file import (LABRIX produced)", 'P'},
    {20, 18, "ADIF file import (from any logging program)", 'A'},
    {20, 20, "Return to main menu", 'R'},
    {28, 1, "IMPORT DATA MENU"},
    {7, 24, "Press first letter to select, or highlight with arrow keys and <ENTER>"},
};

// The generic format menu.
inline constexpr mform rdgen[] = {
    {25, 8, "Comma delimited format", 'C'},
    {25, 10, "Line delimited format", 'L'},
    {25, 12, "Return to previous menu", 'R'},
    {22, 1, "GENERIC FORMAT SELECTION MENU"},
    {6, 16, "Press first letter to select, or highlight with arrow keys and <ENTER>"},
    {7, 24, "(Consult the LABRIX User's Manual for more information about formats.)"},
};

// The number of lines of a menu table.
template <std::size_t N>
constexpr int menulines(const mform (&)[N]) {
  return static_cast<int>(N);
}
// The number of items of a menu table: its first lines that have a key.
template <std::size_t N>
constexpr int menuitems(const mform (&m)[N]) {
  int n = 0;
  while (n < menulines(m) && m[n].key) ++n;
  return n;
}

// Shows a menu of inum lines, the first act of them items, and returns the
// highlighted index on ENTER, mv_esc on ESC, or the letter or digit that
// ctasar delivered.  more, when given, draws what the menu shows besides
// its lines, each time the menu is drawn.
int menuctl(const mform* mptr, int inum, int act, void (*more)() = nullptr);
// menuctl over a whole menu table.
template <std::size_t N>
int menuctl(const mform (&m)[N], void (*more)() = nullptr) {
  return menuctl(m, menulines(m), menuitems(m), more);
}
// The item a menu choice stands for: an index as menuctl returned it, or
// the item whose key it is; -1 for neither.
int menuitem(int opt, const mform* mptr, int act);
// menuitem over a whole menu table.
template <std::size_t N>
int menuitem(int opt, const mform (&m)[N]) {
  return menuitem(opt, m, menuitems(m));
}
// The key of the item a menu choice stands for; 0 for none.
template <std::size_t N>
int menukey(int opt, const mform (&m)[N]) {
  int item = menuitem(opt, m);
  return item < 0 ? 0 : m[item].key;
}
// Draws a menu with item sel highlighted.
void prmen(const mform* menptr, int totnum, int active, int sel);
// Runs the print labels menu until the operator returns; returns 0.
int prnmenu();
// Runs the import data menu until the operator returns; returns 0.
int importmenu();
