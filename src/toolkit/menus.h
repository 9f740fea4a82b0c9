// Full-screen menus: a menu is one table of lines, its items first, each
// with the key that chooses it, and the menu driver shows it and takes the
// operator's choice.  Each screen keeps its own menu's table.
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
// Runs a menu until act returns false: the screen cleared in the normal
// colours, then each choice of menuctl, cleared again and with a letter in
// upper case, handed to act.
void menuloop(const mform* mptr, int inum, int act, bool (*choose)(int opt));
// menuloop over a whole menu table.
template <std::size_t N>
void menuloop(const mform (&m)[N], bool (*choose)(int opt)) {
  menuloop(m, menulines(m), menuitems(m), choose);
}
// Draws a menu with item sel highlighted.
void prmen(const mform* menptr, int totnum, int active, int sel);
