// Taking the terminal over and giving it back, and the signals around
// that: the stop signals (platform/signals.h) are caught while the
// terminal is taken; a crash gives the terminal back and dies of its
// signal as it would have.
#pragma once

// Takes the terminal over: raw keys without echo, keypad codes, a short
// ESC delay, colours.  Does nothing when it is taken already.  Ends the
// process with a message when standard input and output are no terminal
// or the terminal type will not do.
void take_tty();
// Gives the terminal back as it was, undoing take_tty; safe to call twice,
// and does nothing in a forked child.
void give_tty();
// True while the terminal is taken.
bool tty_is_taken();
