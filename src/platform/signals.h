// The signals from outside that end the program (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT), and the file-size limit's SIGXFSZ.  A stop signal only leaves
// a note: the key wait and every long loop look at it and end the program
// there, the terminal given back.  SIGXFSZ is ignored, so a write past the
// file-size limit fails with EFBIG and is reported like any failed write.
#pragma once

// Installs the handlers, keeping what was there; a stop signal that was
// ignored when the program started stays ignored.  Does nothing when they
// are installed already.
void catch_stop_signals();
// Puts back what catch_stop_signals replaced.
void release_stop_signals();
// The stop signal that arrived, 0 while none has.
int stop_signal();

// How the program ends for a stop signal: the console's end, which gives
// the terminal back first.  Until one is set, and should it return, the
// process ends with code 128 + the signal.
void stop_action(void (*end)(int sig));
// Ends the program as the key wait does (code 128 + the signal, the
// terminal given back) when a stop signal from outside has arrived.  Every
// long run that waits for no key (the load, the imports, the label
// outputs) calls it as it goes.
void stopcheck();
