/*
 * Opens window 1 over the caller's screen, waits for one key and closes it.
 */
#include "labrix/notyet.h"

#include "console/console.h"
#include "labrix/frame.h"
#include "toolkit/windows.h"

void notyet(const char* what) {
  define_w(1, 15, 11, 65, 13, sclr.et, sclr.eb);
  open_w(1);
  ctext_w(1, 1, what);
  ctext_w(1, 3, "not available yet - press any key");
  con_key();
  close_w(1);
}
