#include "console/term/keymap.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "console/cp437.h"
#include "console/pckeys.h"
#include "platform/text.h"

namespace {

struct keypair {
  int key;   // ncurses KEY_ code
  int word;  // PC key word
};

// Function keys, shifted variants on the same PC key as the plain ones.
constexpr keypair fkeys[] = {
    {KEY_UP, pckey::up},
    {KEY_DOWN, pckey::down},
    {KEY_LEFT, pckey::left},
    {KEY_RIGHT, pckey::right},
    {KEY_HOME, pckey::home},
    {KEY_END, pckey::end},
    {KEY_PPAGE, pckey::pgup},
    {KEY_NPAGE, pckey::pgdn},
    {KEY_IC, pckey::ins},
    {KEY_DC, pckey::del},
    {KEY_BTAB, pckey::btab},
    {KEY_ENTER, pckey::enter},
    {KEY_BACKSPACE, pckey::bksp},
    {KEY_SR, pckey::up},
    {KEY_SF, pckey::down},
    {KEY_SLEFT, pckey::left},
    {KEY_SRIGHT, pckey::right},
    {KEY_SHOME, pckey::home},
    {KEY_SEND, pckey::end},
    {KEY_SPREVIOUS, pckey::pgup},
    {KEY_SNEXT, pckey::pgdn},
    {KEY_SIC, pckey::ins},
    {KEY_SDC, pckey::del},
    // The keypad with Num Lock off.
    {KEY_A1, pckey::home},
    {KEY_A3, pckey::pgup},
    {KEY_B2, pckey::pad5},
    {KEY_C1, pckey::end},
    {KEY_C3, pckey::pgdn},
    // Find and Select of the VT220 keypad stand where Home and End are.
    {KEY_FIND, pckey::home},
    {KEY_SELECT, pckey::end},
    {KEY_F(11), pckey::f11},
    {KEY_F(12), pckey::f12},
};

// Characters that a terminal sends for a PC key of another code.
constexpr keypair chars[] = {
    {127, pckey::bksp},  // BACKSPACE as DEL
    {0, pckey::ctrl_at},
};

// Cursor keys in normal and application mode, the editing keypad of the
// VT220 and of xterm, rxvt's Home and End, the function keys of both
// families and of the Linux console.
constexpr keyseq sequences[] = {
    {"\033[A", KEY_UP},      {"\033[B", KEY_DOWN},    {"\033[C", KEY_RIGHT},   {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP},      {"\033OB", KEY_DOWN},    {"\033OC", KEY_RIGHT},   {"\033OD", KEY_LEFT},
    {"\033[H", KEY_HOME},    {"\033[F", KEY_END},     {"\033OH", KEY_HOME},    {"\033OF", KEY_END},
    {"\033[1~", KEY_HOME},   {"\033[4~", KEY_END},    {"\033[7~", KEY_HOME},   {"\033[8~", KEY_END},
    {"\033[2~", KEY_IC},     {"\033[3~", KEY_DC},     {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},
    {"\033[Z", KEY_BTAB},    {"\033OM", KEY_ENTER},   {"\033OP", KEY_F(1)},    {"\033OQ", KEY_F(2)},
    {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},    {"\033[11~", KEY_F(1)},  {"\033[12~", KEY_F(2)},
    {"\033[13~", KEY_F(3)},  {"\033[14~", KEY_F(4)},  {"\033[[A", KEY_F(1)},   {"\033[[B", KEY_F(2)},
    {"\033[[C", KEY_F(3)},   {"\033[[D", KEY_F(4)},   {"\033[[E", KEY_F(5)},   {"\033[15~", KEY_F(5)},
    {"\033[17~", KEY_F(6)},  {"\033[18~", KEY_F(7)},  {"\033[19~", KEY_F(8)},  {"\033[20~", KEY_F(9)},
    {"\033[21~", KEY_F(10)}, {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
};

// Scan codes of the letters A to Z and of the digits 1 to 9 and 0 with Alt.
constexpr unsigned char alt_letters[26] = {
    0x1e, 0x30, 0x2e, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1f, 0x14, 0x16, 0x2f, 0x11, 0x2d, 0x15, 0x2c,
};
constexpr int alt_one = 0x78;  // Alt-1; Alt-0 is 0x81

}  // namespace

int pc_altkey(int c) {
  c = upper(c);
  if (c >= 'A' && c <= 'Z') return alt_letters[c - 'A'] << 8;
  if (c >= '1' && c <= '9') return (alt_one + c - '1') << 8;
  if (c == '0') return (alt_one + 9) << 8;
  return -1;
}

std::span<const keyseq> common_keys() { return sequences; }

int pc_keyword(int code, bool fkey) {
  if (fkey) {
    if (code >= KEY_F(1) && code <= KEY_F(10)) return pckey::f1 + ((code - KEY_F(1)) << 8);
    for (const keypair& k : fkeys)
      if (k.key == code) return k.word;
    return -1;
  }
  for (const keypair& k : chars)
    if (k.key == code) return k.word;
  if (code > 0 && code < 32) return code;  // ESC, TAB, CR, BACKSPACE, Ctrl-A..Ctrl-Z
  if (code < 0) return -1;
  return cp437_byte(static_cast<char32_t>(code));
}

// Teaches ncurses the common key sequences that the terminal type lacks,
// or gives only as keys of its own without a meaning here.
void learn_common_keys() {
  for (const keyseq& k : common_keys()) {
    int had = key_defined(k.seq);
    if (had > KEY_MAX) define_key(k.seq, 0);
    if (had == 0 || had > KEY_MAX) define_key(k.seq, k.key);
  }
}
