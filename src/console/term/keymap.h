// Keys of the terminal, as ncurses delivers them with keypad() on, turned
// into PC key words (scan << 8 | ascii, ascii 0 for a key without a
// character code; see console/pckeys.h).
#pragma once

#include <span>

// The PC key word of one key from wget_wch: code is the function key
// number when fkey is true (KEY_CODE_YES), else the character.  Returns -1
// for a key that has no PC counterpart.
int pc_keyword(int code, bool fkey);

// The PC key word of Alt and a letter or digit, which a terminal sends as
// ESC and the character; -1 for another character.
int pc_altkey(int c);

// A key's escape sequence and its ncurses KEY_ code.
struct keyseq {
  const char* seq;
  int key;
};

// The sequences that terminals of the VT100 and xterm families (and the
// Linux console) send for the keys the program knows, for a terminal type
// whose description lacks some of them.
std::span<const keyseq> common_keys();

// Teaches ncurses the common key sequences that the terminal type lacks,
// or gives only as keys of its own without a meaning here.
void learn_common_keys();
