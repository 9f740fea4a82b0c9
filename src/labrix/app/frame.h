// The program's frame: its options, the banner, and the settings of a
// fresh run.
#pragma once

extern const char bantext[18][81];

// Reads the options: -m/-M monochrome, -b/-B beeps off.
void cmd(int num, const char* const* args);
// Shows the banner until a key is pressed.
void prbanner();
// The settings of a run without options on a fresh console: the colour
// set, beeps as given, the start attribute, empty window slots and the
// main colours (tests, fuzzers, benchmarks).
void frame_reset(int beeps);
