/*
 * Passes "Import" to notyet and returns 0, whatever the type.
 */
#include "labrix/import.h"

#include "labrix/notyet.h"

int imprd(int) {
  notyet("Import");
  return 0;
}
