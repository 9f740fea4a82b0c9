// The program's frame: its settings, the banner and the fatal exit.
#pragma once

// The colour set: normal text and background, entry and question windows,
// inverse (status) windows and file-name fields.
struct clr {
  int tx, bk, et, eb, ib, it;
};

extern clr sclr;
extern int origattr;
extern char datname[81];
extern int dfstat;
extern const char bantext[18][81];

inline constexpr clr colour_set{15, 1, 15, 4, 7, 0};
inline constexpr clr mono_set{15, 0, 0, 15, 7, 0};

// Reads the options: -m/-M monochrome, -b/-B beeps off.
void cmd(int num, const char* const* args);
// Shows the banner until a key is pressed.
void prbanner();
// The settings of a run without options on a fresh console: the colour
// set, beeps as given, the start attribute, empty window slots and the
// main colours (tests, fuzzers, benchmarks).
void frame_reset(int beeps);
// Ends the program with the message on row 8 and exit code 255.
[[noreturn]] void errexit(const char* msg);
// Ends the program: the start attribute made current and the screen
// cleared, then the process ends with code.
[[noreturn]] void lbx_exit(int code);
// Ends the program as the key wait does (code 128 + the signal, the
// terminal given back) when a stop signal from outside has arrived.  Every
// long run that waits for no key (the load, the imports, the label
// outputs) calls it as it goes.
void stopcheck();
