#include "console/term/keymap.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "console/cp437.h"
#include "console/pckeys.h"

namespace {

struct keypair {
  int key;   // ncurses KEY_ code
  int word;  // PC key word
};

// Function keys, shifted variants on the same PC key as the plain ones.
constexpr keypair fkeys[] = {
    {KEY_UP, pckey::up},        {KEY_DOWN, pckey::down},     {KEY_LEFT, pckey::left},
    {KEY_RIGHT, pckey::right},  {KEY_HOME, pckey::home},     {KEY_END, pckey::end},
    {KEY_PPAGE, pckey::pgup},   {KEY_NPAGE, pckey::pgdn},    {KEY_IC, pckey::ins},
    {KEY_DC, pckey::del},       {KEY_BTAB, pckey::btab},     {KEY_ENTER, pckey::enter},
    {KEY_BACKSPACE, pckey::bksp},
    {KEY_SR, pckey::up},        {KEY_SF, pckey::down},       {KEY_SLEFT, pckey::left},
    {KEY_SRIGHT, pckey::right}, {KEY_SHOME, pckey::home},    {KEY_SEND, pckey::end},
    {KEY_SPREVIOUS, pckey::pgup}, {KEY_SNEXT, pckey::pgdn},  {KEY_SIC, pckey::ins},
    {KEY_SDC, pckey::del},
    // The keypad with Num Lock off.
    {KEY_A1, pckey::home},      {KEY_A3, pckey::pgup},       {KEY_B2, 0x4c00},
    {KEY_C1, pckey::end},       {KEY_C3, pckey::pgdn},
    {KEY_F(11), 0x8500},        {KEY_F(12), 0x8600},
};

// Characters that a terminal sends for a PC key of another code.
constexpr keypair chars[] = {
    {'\n', pckey::enter},  // nonl(): ENTER may still come as LF
    {127, pckey::bksp},    // BACKSPACE as DEL
    {0, 0x0300},           // Ctrl-@ has no character code on the PC
};

}  // namespace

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
