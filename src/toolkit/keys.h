// Key readers and yes/no answers.
#pragma once

#include "console/pckeys.h"

// The moves that the menu key reader and the field editor report: the
// arrows as 1 to 4, ENTER and ESC as their character codes.
enum movecode : int {
  mv_right = 1,
  mv_down = 2,
  mv_left = 3,
  mv_up = 4,
  mv_enter = pckey::enter,
  mv_esc = pckey::esc,
};

// Menu key reader: mv_esc, mv_enter, Ctrl-A..Ctrl-Z as 'a'..'z', letters in
// upper case, digits, and the arrows as mv_right, mv_down, mv_left, mv_up.
// Beeps at and skips every other key.
int ctasar();
// As ctasar, but letters and digits come as typed and control keys beep.
int ascarw();
// Reads until Y or N (either case), echoes it in upper case and returns it.
char ynans();
// Yes/no with a default that ENTER takes as the first key.
char dynans(char deflt);
// As dynans, and ESC at any time gives 27.
char dynansesc(char deflt);
// Yes/no with a default that ENTER takes at any time; ESC gives 27.
char dynesc(char deflt);
// Parks the hardware cursor below the screen.
void hide_cur();
// Waits for any key; a key without a character code is taken whole.
void anykey();
