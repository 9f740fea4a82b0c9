/*
 * Both operations only put up the notice window; nothing is written or printed.
 */
#include "labrix/labels.h"

#include "labrix/notyet.h"

int wtlst(int) {
  notyet("Write labels");
  return 0;
}

void wtprn() { notyet("Print labels on printer"); }
