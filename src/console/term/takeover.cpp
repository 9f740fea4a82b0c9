#include "console/term/takeover.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "console/term/keymap.h"
#include "platform/signals.h"

namespace {

// The signals of a crash, after which only the terminal is given back.
constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int nsaved = 5;

struct saved_action {
  int sig;
  struct sigaction act;
};

volatile std::sig_atomic_t tty_taken = 0;  // curses owns the terminal
pid_t tty_owner = 0;                       // the process that took it
SCREEN* tty_screen = nullptr;
saved_action saved[nsaved];
int nsaved_used = 0;

// A crash gives the terminal back and dies of the signal as it would have.
void on_crash(int sig) {
  if (tty_taken && getpid() == tty_owner) {
    tty_taken = 0;
    endwin();
  }
  for (int i = 0; i < nsaved_used; ++i)
    if (saved[i].sig == sig) sigaction(sig, &saved[i].act, nullptr);
  std::raise(sig);
}

// Installs the crash handler, keeping what was there.
void catch_crash(int sig) {
  struct sigaction act {};
  struct sigaction old {};
  act.sa_handler = on_crash;
  sigemptyset(&act.sa_mask);
  if (sigaction(sig, &act, &old) == 0 && nsaved_used < nsaved) saved[nsaved_used++] = {sig, old};
}

// The stop signals leave a note (platform/signals.h); a crash gives the
// terminal back.
void catch_signals() {
  catch_stop_signals();
  for (int sig : crash_signals) catch_crash(sig);
}

// Puts back every handler that catch_signals replaced.
void release_signals() {
  while (nsaved_used > 0) {
    --nsaved_used;
    sigaction(saved[nsaved_used].sig, &saved[nsaved_used].act, nullptr);
  }
  release_stop_signals();
}

// Ends the program before the terminal was taken, saying why.
[[noreturn]] void cannot_start(const char* why) {
  std::fprintf(stderr, "labrix: %s\n", why);
  std::exit(1);
}

// Ends the start for a terminal type that will not do, naming it.
[[noreturn]] void unusable_type(const char* why) {
  const char* name = std::getenv("TERM");
  char text[300];
  std::snprintf(text, sizeof text, "%s \"%.200s\"", why, name ? name : "");
  cannot_start(text);
}

// Does the terminal type have the string capability cap.
bool has_cap(const char* cap) {
  const char* s = tigetstr(cap);
  return s != nullptr && s != reinterpret_cast<char*>(-1) && *s != '\0';
}

}  // namespace

// Takes the terminal over: raw keys without echo, keypad codes, a short
// ESC delay, colours.  Does nothing when it is taken already.
void take_tty() {
  if (tty_taken) return;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) cannot_start("standard input and output must be a terminal");
  catch_signals();
  tty_screen = newterm(nullptr, stdout, stdin);
  if (!tty_screen) {
    release_signals();
    unusable_type("cannot use the terminal type");
  }
  set_term(tty_screen);
  if (!has_cap("cup")) {  // a "dumb" terminal cannot place its cursor
    endwin();
    delscreen(tty_screen);
    tty_screen = nullptr;
    release_signals();
    unusable_type("cannot place the cursor on the terminal type");
  }
  tty_taken = 1;
  tty_owner = getpid();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  set_escdelay(25);
  learn_common_keys();
  if (has_colors()) {
    start_color();
    use_default_colors();
  }
}

// Gives the terminal back as it was, undoing take_tty; safe to call twice.
// A terminal without an alternate screen (linux, vt100) would keep the
// program's last screen with the cursor on its bottom row: it is cleared
// and the cursor put home instead.
void give_tty() {
  if (!tty_taken || getpid() != tty_owner) return;  // never from a forked child
  curs_set(1);
  bool alternate = has_cap("smcup");
  endwin();
  if (!alternate && has_cap("clear")) {
    putp(tigetstr("clear"));
    std::fflush(stdout);
  }
  tty_taken = 0;
  delscreen(tty_screen);
  tty_screen = nullptr;
  release_signals();
}

bool tty_is_taken() { return tty_taken != 0; }
