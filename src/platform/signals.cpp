#include "platform/signals.h"

#include <csignal>
#include <cstdlib>

namespace {

constexpr int stop_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int nsaved = 5;

struct saved_action {
  int sig;
  struct sigaction act;
};

volatile std::sig_atomic_t got_signal = 0;
saved_action saved[nsaved];
int nsaved_used = 0;
bool caught = false;
void (*stop_end)(int sig) = nullptr;

// A stop signal only leaves a note.
void on_stop(int sig) { got_signal = sig; }

// Sets sig's action to handler, keeping the one that was there.
void setaction(int sig, void (*handler)(int)) {
  struct sigaction act {};
  struct sigaction old {};
  act.sa_handler = handler;
  sigemptyset(&act.sa_mask);
  act.sa_flags = 0;  // no SA_RESTART: a read or the key wait returns at once
  if (sigaction(sig, &act, &old) == 0 && nsaved_used < nsaved) saved[nsaved_used++] = {sig, old};
}

}  // namespace

void catch_stop_signals() {
  if (caught) return;
  caught = true;
  for (int sig : stop_signals) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler != SIG_IGN) setaction(sig, on_stop);
  }
  setaction(SIGXFSZ, SIG_IGN);
}

void release_stop_signals() {
  while (nsaved_used > 0) {
    --nsaved_used;
    sigaction(saved[nsaved_used].sig, &saved[nsaved_used].act, nullptr);
  }
  caught = false;
}

int stop_signal() { return got_signal; }

void stop_action(void (*end)(int sig)) { stop_end = end; }

void stopcheck() {
  int sig = stop_signal();
  if (!sig) return;
  if (stop_end) stop_end(sig);
  std::exit(128 + sig);
}
