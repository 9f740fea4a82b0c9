// Keys of the terminal, as ncurses delivers them with keypad() on, turned
// into PC key words (scan << 8 | ascii, ascii 0 for a key without a
// character code; see console/pckeys.h).
#pragma once

// The PC key word of one key from wget_wch: code is the function key
// number when fkey is true (KEY_CODE_YES), else the character.  Returns -1
// for a key that has no PC counterpart.
int pc_keyword(int code, bool fkey);
