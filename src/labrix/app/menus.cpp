#include "labrix/app/menus.h"

#include "console/console.h"
#include "labrix/import/import.h"
#include "labrix/output/labels.h"
#include "labrix/output/pdf.h"
#include "platform/text.h"
#include "toolkit/beep.h"
#include "toolkit/colours.h"
#include "toolkit/keys.h"

namespace {

// Makes the normal text colours current.
void normal_colours() {
  con_color(sclr.tx);
  con_back(sclr.bk);
}

// Acts on a print labels menu choice; false when the operator returns.
bool prnact(int opt) {
  switch (menukey(opt, prlmen)) {
    case 'P': wtprn(); break;
    case 'W': wtlst(0); break;
    case 'C': wtlst(1); break;
    case 'S': wtpdf(); break;
    case 'R': return false;
    default: beep();
  }
  return true;
}

}  // namespace

int prnmenu() {
  con_clear();
  normal_colours();
  for (;;) {
    int opt = menuctl(prlmen);
    con_clear();
    if (!prnact(upper(opt))) return 0;
  }
}

namespace {

// Acts on an import data menu choice; false when the operator returns.
// The reader number is the index of the chosen item.
bool impact(int opt) {
  int item = menuitem(opt, impmen);
  if (item == menuitems(impmen) - 1) return false;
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
    int opt = menuctl(impmen);
    con_clear();
    if (!impact(upper(opt))) return 0;
  }
}
