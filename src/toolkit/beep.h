// The beep switch shared by the toolkit and the program.
#pragma once

// 1: beeps sound; 0: silent.  Set from the command line, toggled from the
// main menu.
extern int beepflag;

// Sounds the bell when beeps are on.
void beep();
