// The program: start-up in its fixed order, then the main menu loop.
#pragma once

// Runs LABRIX on the installed console back end; never returns.
[[noreturn]] void lbx_main(int argc, const char* const* argv);
// The main menu loop: shows the main menu and acts on every choice until
// the program ends.
[[noreturn]] void mainloop();
