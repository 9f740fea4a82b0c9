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
