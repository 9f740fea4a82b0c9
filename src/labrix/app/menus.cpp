#include "labrix/app/menus.h"

#include "labrix/import/import.h"
#include "labrix/output/labels.h"
#include "labrix/output/pdf.h"
#include "toolkit/beep.h"

namespace {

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
  menuloop(prlmen, prnact);
  return 0;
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
  menuloop(impmen, impact);
  return 0;
}
