/*
 * Hands a fixed title to notyet, then returns 0 regardless.
 */
#include "labrix/entry.h"

#include "labrix/notyet.h"

int enterq() {
  notyet("Enter QSO information");
  return 0;
}
