// PC key words as a PC keyboard BIOS delivers them: scan << 8 | ascii,
// ascii 0 for keys without a character code.  con_key hands such a key
// over as two codes, 0 and then its scan code.
#pragma once

namespace pckey {
enum : int {
  up = 0x4800,
  down = 0x5000,
  left = 0x4b00,
  right = 0x4d00,
  home = 0x4700,
  end = 0x4f00,
  pgup = 0x4900,
  pgdn = 0x5100,
  ins = 0x5200,
  del = 0x5300,
  btab = 0x0f00,  // Shift-TAB
  f1 = 0x3b00,    // F1 to F10 are 0x3b00 to 0x4400
  f10 = 0x4400,
  f11 = 0x8500,
  f12 = 0x8600,
  pad5 = 0x4c00,     // the keypad's 5 with Num Lock off
  ctrl_at = 0x0300,  // Ctrl-@, which has no character code
  enter = 13,
  esc = 27,
  bksp = 8,
  tab = 9,
};
// The scan code of a key word: the code that follows the 0.
constexpr int scan(int word) { return word >> 8; }
// The character code of Ctrl and a letter.
constexpr int ctrl(char c) { return c & 0x1f; }
}  // namespace pckey
