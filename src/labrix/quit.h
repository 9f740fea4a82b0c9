// Quitting, with saving.
#pragma once

#include <cstdint>

// The free-space probe that quit asks before saving (diskavail; tests put
// their own in its place).
extern std::uint32_t (*quit_diskavail)(const char* drive);

// Ends the program, saving the calls when the operator wants; returns 0
// when the operator goes back to the main menu (declined to quit, moved
// the data file to another drive, or the save failed).
int quit();
