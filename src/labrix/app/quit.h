// Quitting, with saving.
#pragma once

#include <cstdint>

// The free-space probe that quit asks before saving (diskavail; tests put
// their own in its place).
extern std::uint64_t (*quit_diskavail)(const char* drive);

// Ends the program, saving the calls when the operator wants; returns 0
// when the operator goes back to the main menu (declined to quit or
// pressed ESC, chose another drive for the data file, or the save failed).
// A drive chosen is tested and saved on at the next Quit; the data file
// takes its name there only when that save succeeds.
int quit();
// Forgets a drive chosen and not yet saved on (tests).
void quit_reset();
