// The program: start-up in its fixed order, then the main menu loop.
#pragma once

#include <string>

// Runs LABRIX on the installed console back end; never returns.
[[noreturn]] void lbx_main(int argc, const char* const* argv);
// The main menu loop: shows the main menu and acts on every choice until
// the program ends.
[[noreturn]] void mainloop();

// The main menu's status row, centred on an empty row of the menu.
inline constexpr int status_row = 20;
// Its text: how many calls are held and how many of them are not saved
// yet ("1234 calls held, 5 not saved"); empty without calls and changes.
std::string heldtext(int held, int notsaved);
