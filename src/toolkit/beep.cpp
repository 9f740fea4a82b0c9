/*
 * Sounds the bell as a console character, behind one switch.
 */
#include "toolkit/beep.h"

#include "console/console.h"

int beepflag = 1;

void beep() {
  // Any nonzero flag counts as on.
  if (beepflag) con_putc(7);
}
