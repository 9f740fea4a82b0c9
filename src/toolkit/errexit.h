// The program's two ends: the fatal exit, with its message on a cleared
// screen, and the ordinary exit.  Both give the screen back in the
// attribute it had when the program started.
#pragma once

// The text attribute of the screen when the program started.
extern int origattr;

// Ends the program with the message on row 8 and exit code 255.
[[noreturn]] void errexit(const char* msg);
// Ends the program: the start attribute made current and the screen
// cleared, then the process ends with code.
[[noreturn]] void lbx_exit(int code);
