// Runs a piece of the program in a child process, for the limits that
// only a process of its own may meet: a real signal, a file-size or an
// address-space limit.  The child's end is told back as its exit status.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

// What the child's code ended in, as its exit status.
enum : int {
  child_returned = 0,  // the code returned
  child_nokeys = 200,  // it asked for a key the script does not hold
  child_threw = 201,   // another exception escaped it
};

// Forks; the child runs f and ends with the exit code of the program's
// own exit (exit_event), or one of the codes above.
pid_t start_child(const std::function<void()>& f);
// Waits for the child up to secs seconds; its wait status, or -1 when it
// did not end in time (it is then killed and reaped).
int wait_child(pid_t pid, double secs);
// The wait status told in words ("exit 143", "signal 25").
std::string status_text(int status);
