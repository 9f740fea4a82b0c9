/*
 * Draws full-screen menus and turns keys into actions. menuctl redraws the screen through prmen
 * before each key and hands back either the highlighted index or the key itself; menuitem folds
 * both forms into one item number, which prnact or impact carries out. prnmenu and importmenu
 * repeat this until the return item is chosen. Each table lists its selectable items first, then
 * title and help lines, so the counts and key strings passed along must follow its order.
 */
#include "labrix/menus.h"

#include <cstring>

#include "console/console.h"
#include "labrix/frame.h"
#include "labrix/import.h"
#include "labrix/labels.h"
#include "platform/text.h"
#include "toolkit/beep.h"
#include "toolkit/keys.h"

namespace {

// Makes the normal text colours current.
void normal_colours() {
  con_color(sclr.tx);
  con_back(sclr.bk);
}

// Writes one menu line at its place.
void putline(const mform& m) {
  con_goto(m.x, m.y);
  con_puts(m.prompt);
}

}  // namespace

const mform mmen[6] = {
    {25, 10, "Enter QSO information"},
    {25, 12, "Print labels"},
    {25, 14, "Import data"},
    {25, 16, "Quit LABRIX"},
    {28, 4, "LABRIX MAIN MENU"},
    {7, 23, "Press first letter to select, or highlight with arrow keys and <ENTER>"},
};

const mform prlmen[6] = {
    {25, 10, "Print labels on printer"},
    {25, 13, "Write labels to file"},
    {25, 16, "Create comma delimiter format file"},
    {25, 19, "Return to main menu"},
    {28, 4, "PRINT LABELS MENU"},
    {7, 23, "Press first letter to select, or highlight with arrow keys and <ENTER>"},
};

const mform impmen[9] = {
    {20, 6, "CT label format import"},
    {20, 8, "NA label format import"},
    {20, 10, "LOG-EQF label format import"},
    {20, 12, "Generic label format import"},
    {20, 14, "Data file import (LABRIX produced)"},
    {20, 16, "LABRIX label file import (LABRIX produced)"},
    {20, 18, "Return to main menu"},
    {28, 1, "IMPORT DATA MENU"},
    {7, 24, "Press first letter to select, or highlight with arrow keys and <ENTER>"},
};

const mform rdgen[6] = {
    {25, 8, "Comma delimited format"},
    {25, 10, "Line delimited format"},
    {25, 12, "Return to previous menu"},
    {22, 1, "GENERIC FORMAT SELECTION MENU"},
    {6, 16, "Press first letter to select, or highlight with arrow keys and <ENTER>"},
    {7, 24, "(Consult the LABRIX User's Manual for more information about formats.)"},
};

// Indexes are tried before letters: with keys "PWCR", both 2 and 'C' give 2, while 27 gives -1.
int menuitem(int opt, const char* keys) {
  int act = static_cast<int>(std::strlen(keys));
  if (opt >= 0 && opt < act) return opt;
  // Zero gets here only when keys is empty, and strchr would match the terminator. Above 255 the
  // conversion to char would wrap, so 336 would pass for 'P'.
  if (opt <= 0 || opt > 255) return -1;
  const char* k = std::strchr(keys, opt);
  return k ? static_cast<int>(k - keys) : -1;
}

void prmen(const mform* menptr, int totnum, int active, int sel) {
  con_clear();
  for (int i = 0; i < active; ++i) {
    // Swapping text and background colours makes the highlight; normal_colours must undo it before
    // the next line is drawn.
    if (i == sel) {
      con_color(sclr.bk);
      con_back(sclr.tx);
    }
    putline(menptr[i]);
    normal_colours();
  }
  for (int i = active; i < totnum; ++i) putline(menptr[i]);
}

int menuctl(const mform* mptr, int inum, int act) {
  normal_colours();
  con_clear();
  int sel = 0;
  for (;;) {
    prmen(mptr, inum, act, sel);
    hide_cur();
    int c = ctasar();
    // Both directions wrap: with act 4, stepping on from 3 gives 0 and stepping back from 0 gives
    // 3.
    if (c == 1 || c == 2)
      sel = sel + 1 < act ? sel + 1 : 0;
    else if (c == 3 || c == 4)
      sel = sel > 0 ? sel - 1 : act - 1;
    else if (c == 13)
      return sel;
    else
      return c;
  }
}

namespace {

// Acts on a print labels menu choice; false when the operator returns.
bool prnact(int opt) {
  switch (menuitem(opt, "PWCR")) {
    case 0: wtprn(); break;
    case 1: wtlst(0); break;
    case 2: wtlst(1); break;
    case 3: return false;
    // A key that fits no item only beeps; prnmenu then starts menuctl afresh with the first item
    // highlighted.
    default: beep();
  }
  return true;
}

}  // namespace

int prnmenu() {
  con_clear();
  normal_colours();
  for (;;) {
    int opt = menuctl(prlmen, 6, 4);
    con_clear();
    if (!prnact(upper(opt))) return 0;
  }
}

namespace {

// Acts on an import data menu choice; false when the operator returns.
// The reader number is the index of the chosen item.
bool impact(int opt) {
  // The letters follow the rows of impmen; reordering either one changes which reader imprd is
  // given.
  int item = menuitem(opt, "CNLGDPR");
  if (item == 6) return false;
  if (item < 0)
    beep();
  else
    imprd(item);
  return true;
}

}  // namespace

int importmenu() {
  con_clear();
  normal_colours();
  for (;;) {
    int opt = menuctl(impmen, 9, 7);
    con_clear();
    if (!impact(upper(opt))) return 0;
  }
}
