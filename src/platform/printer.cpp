#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/files.h"

namespace {

constexpr const char* default_file = "LABRIX.PRN";
constexpr const char* command_log = "LABRIX.PRN.log";

// Ignores SIGPIPE while it lives, so that a command that stops reading
// gives EPIPE on the write instead of ending the program.
class no_sigpipe {
 public:
  no_sigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &old);
  }
  ~no_sigpipe() { sigaction(SIGPIPE, &old, nullptr); }
  no_sigpipe(const no_sigpipe&) = delete;
  no_sigpipe& operator=(const no_sigpipe&) = delete;

 private:
  struct sigaction old {};
};

// The wait limit in seconds: LBXPRN_TIMEOUT, a whole number from 1 to
// printer_wait_max, or the built-in one when it is not set; -1 when it is
// set to anything else.
int wait_limit() {
  const char* s = std::getenv("LBXPRN_TIMEOUT");
  if (!s || !*s) return printer_wait_seconds;
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (*end != '\0' || v < 1 || v > printer_wait_max) return -1;
  return static_cast<int>(v);
}

// The file that gets what a command prints: the log, or /dev/null.
int open_log(const std::string& path) {
  int log = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (log < 0) log = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  return log;
}

// In the child: the pipe becomes stdin, the log stdout and stderr, and
// the shell runs the command.  Only async-signal-safe calls.
[[noreturn]] void run_child(int in, int log, char* const argv[]) {
  setpgid(0, 0);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGPIPE, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  dup2(in, 0);
  if (log >= 0) {
    dup2(log, 1);
    dup2(log, 2);
  } else {
    ::close(1);
    ::close(2);
  }
  close_range(3, ~0U, 0);
  execv("/bin/sh", argv);
  _exit(127);
}

// Waits up to limit seconds for the child; 0 when it is still running.
pid_t wait_child(pid_t pid, int limit, int* status) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(limit);
  for (;;) {
    pid_t got = waitpid(pid, status, WNOHANG);
    if (got != 0 && !(got < 0 && errno == EINTR)) return got;
    if (std::chrono::steady_clock::now() >= until) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Stops the child and everything it started, and reaps it.
void kill_child(pid_t pid) {
  if (pid <= 0) return;
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// The operator's text for a command's exit status; empty for success.
std::string status_text(int status) {
  if (WIFEXITED(status)) {
    int code = WEXITSTATUS(status);
    if (code == 0) return "";
    std::string text = "printer command failed with exit status " + std::to_string(code);
    if (code == 127) text += " (command not found)";
    return text;
  }
  if (WIFSIGNALED(status)) {
    int sig = WTERMSIG(status);
    return "printer command was stopped by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
  }
  return "printer command failed";
}

// "1 second", "10 seconds".
std::string seconds(int n) { return std::to_string(n) + (n == 1 ? " second" : " seconds"); }

}  // namespace

printer::~printer() { close(); }

bool printer::open() {
  close();
  failed = false;
  reason.clear();
  wait_s = wait_limit();
  const char* setting = std::getenv("LBXPRN");
  if (!setting || !*setting) return open_path(default_file, default_file);
  if (setting[0] == '|') return start(setting + 1, command_log);
  auto path = host_path(setting);
  if (!path) {
    target = std::string("printer: ") + setting;
    return fail_errno(ENODEV);
  }
  return open_path(*path, setting);
}

// Opens a device or file for appending; shown names it in messages.
bool printer::open_path(const std::string& path, const std::string& shown) {
  target = "printer: " + shown;
  fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return fail_errno(errno);
  return true;
}

bool printer::open_command(const std::string& command, const std::string& log) {
  close();
  failed = false;
  reason.clear();
  wait_s = wait_limit();
  return start(command, log);
}

std::string printer::said() const {
  if (logpath.empty()) return "";
  file_ptr f(std::fopen(logpath.c_str(), "rb"));
  if (!f || std::fseek(f.get(), static_cast<long>(logfrom), SEEK_SET) != 0) return "";
  // The last line of what this run added, within a screen's row or two.
  std::string line, last;
  for (int c; (c = std::getc(f.get())) != EOF;) {
    if (c == '\n' || c == '\r') {
      if (line.find_first_not_of(" \t") != std::string::npos) last = line;
      line.clear();
    } else if (line.size() < 160) {
      line += static_cast<char>(c >= 32 && c != 127 ? c : ' ');
    }
  }
  if (line.find_first_not_of(" \t") != std::string::npos) last = line;
  return last;
}

// Starts the command with /bin/sh -c, its stdin a pipe from us, what it
// prints appended to log.
bool printer::start(const std::string& command, const std::string& log_path) {
  target = "printer command \"" + command + "\"";
  if (command.find_first_not_of(" \t") == std::string::npos)
    return fail("printer: LBXPRN names no command after \"|\"");
  if (wait_s < 0)
    return fail("printer: LBXPRN_TIMEOUT is \"" + std::string(std::getenv("LBXPRN_TIMEOUT")) +
                "\", not a whole number of seconds from 1 to " + std::to_string(printer_wait_max));
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return fail_errno(errno);
  long long size = 0;
  int err0 = 0;
  logpath = log_path;
  logfrom = path_kind(log_path, &size, &err0) == file_kind::regular ? size : 0;
  int log = open_log(log_path);
  std::string text = command;
  char sh[] = "sh";
  char dash_c[] = "-c";
  char* const argv[] = {sh, dash_c, text.data(), nullptr};
  pid_t child = fork();
  if (child == 0) run_child(p[0], log, argv);
  int err = errno;
  ::close(p[0]);
  if (log >= 0) ::close(log);
  if (child < 0) {
    ::close(p[1]);
    return fail_errno(err);
  }
  setpgid(child, child);
  fd = p[1];
  pid = child;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return true;
}

bool printer::send(const char* bytes, std::size_t n) {
  if (failed) return false;
  if (fd < 0) return fail("printer: not open");
  if (n > 0 && !bytes) return fail("printer: nothing to send");
  no_sigpipe guard;
  while (n > 0) {
    ssize_t w = ::write(fd, bytes, n);
    if (w > 0) {
      bytes += w;
      n -= static_cast<std::size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_writable()) return false;
    } else {
      return fail_errno(w == 0 ? EIO : errno);
    }
  }
  return true;
}

// Waits until the command takes data again, at most the wait limit.
bool printer::wait_writable() {
  pollfd pfd{fd, POLLOUT, 0};
  for (;;) {
    int r = poll(&pfd, 1, wait_s * 1000);
    if (r > 0) return true;
    if (r == 0) {
      stalled = true;
      return fail("printer command took no data for " + seconds(wait_s));
    }
    if (errno != EINTR) return fail_errno(errno);
  }
}

bool printer::close() {
  if (fd >= 0) {
    if (::close(fd) != 0 && errno != EINTR) fail_errno(errno);
    fd = -1;
  }
  if (pid > 0) finish();
  pid = -1;
  stalled = false;
  return !failed;
}

// Waits for the command; stops it when it outlasts the wait limit.  Its
// own failure explains more than a broken pipe, so it replaces the reason.
void printer::finish() {
  int status = 0;
  pid_t got = wait_child(pid, stalled ? 0 : wait_s, &status);
  if (got == 0) {
    kill_child(pid);
    failed = true;
    if (!stalled) reason = "printer command did not finish within " + seconds(wait_s) + " and was stopped";
    return;
  }
  if (got < 0) {
    fail("printer: cannot wait for the command: " + std::string(std::strerror(errno)));
    return;
  }
  std::string text = status_text(status);
  if (!text.empty()) {
    failed = true;
    reason = text;
  }
}

// Marks the printer failed; the first reason is kept.
bool printer::fail(const std::string& text) {
  failed = true;
  if (reason.empty()) reason = text;
  return false;
}

// Fails with the system's text for err.
bool printer::fail_errno(int err) { return fail(target + ": " + std::strerror(err)); }
