/*
 * Forks a child that turns the way its function ended into an exit code, polls for its end against
 * a steady clock, and puts the wait status into words.
 */
#include "limits/child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "console/headless.h"

pid_t start_child(const std::function<void()>& f) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  int code = child_returned;
  try {
    f();
  } catch (const exit_event& e) {
    code = e.code;
  } catch (const keys_exhausted&) {
    code = child_nokeys;
  } catch (...) {
    code = child_threw;
  }
  // _exit skips the exit handlers and static destructors inherited from the test runner.
  _exit(code);
}

int wait_child(pid_t pid, double secs) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(secs);
  int status = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  // Waits without WNOHANG, so the killed child is reaped before -1 is returned.
  waitpid(pid, &status, 0);
  return -1;
}

std::string status_text(int status) {
  if (status == -1) return "still running";
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}
