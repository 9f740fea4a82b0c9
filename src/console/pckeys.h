// PC key words as a PC keyboard BIOS delivers them: scan << 8 | ascii,
// ascii 0 for keys without a character code.
#pragma once

namespace pckey {
inline constexpr int up = 0x4800;
inline constexpr int down = 0x5000;
inline constexpr int left = 0x4b00;
inline constexpr int right = 0x4d00;
inline constexpr int home = 0x4700;
inline constexpr int end = 0x4f00;
inline constexpr int pgup = 0x4900;
inline constexpr int pgdn = 0x5100;
inline constexpr int ins = 0x5200;
inline constexpr int del = 0x5300;
inline constexpr int btab = 0x0f00;  // Shift-TAB
inline constexpr int f1 = 0x3b00;    // F1 to F10 are 0x3b00 to 0x4400
inline constexpr int f10 = 0x4400;
inline constexpr int enter = 13;
inline constexpr int esc = 27;
inline constexpr int bksp = 8;
inline constexpr int tab = 9;
constexpr int ctrl(char c) { return c & 0x1f; }
}  // namespace pckey
