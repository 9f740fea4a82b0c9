// Signals from outside and the file-size limit, met by the real code in a
// child process: a stop signal ends every long run that waits for no key
// (exit 128 + the signal), and a save past the file-size limit fails like
// any other write instead of killing the program.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "datafile/dffix.h"
#include "labrix/datafile/datafile.h"
#include "labrix/import/readers.h"
#include "labrix/output/comdel.h"
#include "labrix/output/labels.h"
#include "labrix/output/sheets.h"
#include "limits/child.h"
#include "platform/signals.h"

namespace {

class limits_test : public df_test {
 protected:
  static void fill(int n) {
    for (int i = 0; i < n; ++i) storecall(("DL" + std::to_string(i)).c_str());
  }
  // The names in the scratch directory.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Sends sig to the child after a moment of its run, and tells how it ended.
std::string stopped_by(pid_t pid, int sig) {
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(pid, sig);
  return status_text(wait_child(pid, 10));
}

}  // namespace

// An import whose file never ends and never sends (a pipe whose writer
// stays silent) ends on SIGTERM, as the key wait would.
TEST_F(limits_test, a_stop_signal_ends_an_import_waiting_on_its_file) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string name = "/dev/fd/" + std::to_string(fds[0]);
  pid_t pid = start_child([&] {
    close(fds[1]);
    catch_stop_signals();
    rdimport(name.c_str());
  });
  close(fds[0]);
  const char lines[] = "Confirming QSO with:  DL1ABC\r\na\r\nb\r\nc\r\nd\r\n\r\n\r\n\r\n";
  ASSERT_EQ(write(fds[1], lines, sizeof lines - 1), static_cast<ssize_t>(sizeof lines - 1));
  EXPECT_EQ(stopped_by(pid, SIGTERM), "exit 143");
  close(fds[1]);
}

// A load that never ends (/dev/zero: refused records of zeros without
// end) ends on SIGTERM and on SIGQUIT.
TEST_F(limits_test, a_stop_signal_ends_an_endless_load) {
  for (int sig : {SIGTERM, SIGQUIT}) {
    pid_t pid = start_child([] {
      catch_stop_signals();
      rddat("/dev/zero", 1);
    });
    EXPECT_EQ(stopped_by(pid, sig), "exit " + std::to_string(128 + sig)) << strsignal(sig);
  }
}

// Every long run looks at the signal as it goes: one that has arrived
// ends the label outputs, the bureau list's and the sheet table's reading
// and a label import (its lines read on a thread of their own) at their
// first steps, not after them.
TEST_F(limits_test, every_long_run_looks_at_the_stop_signal) {
  fill(50);
  write_file("BUREAU.LST", "*A: AA;\n*B: BB;\n");
  write_file("SHEETS.LST", "Mine: mm 89 36 1 1 89 36 0 0 89 36\n");
  std::string labels;
  for (int i = 0; i < 20000; ++i) labels += "\"DL" + std::to_string(i) + "\",\"a\",\"b\",\"c\",\"d\"\n";
  write_file("IN.TXT", labels);
  const std::vector<std::pair<const char*, std::function<void()>>> runs = {
      {"label file", [] { wtlabel(std::fopen("OUT.LBL", "wb")); }},
      {"comma-delimited file", [] { wtcomdel(std::fopen("OUT.TXT", "wb")); }},
      {"bureau list", [] { maketbl(); }},
      {"label import", [] { generic1("IN.TXT"); }},
      {"sheet table", [] { readsheets(std::fopen("SHEETS.LST", "r")); }},
  };
  for (const auto& [what, run] : runs) {
    pid_t pid = start_child([&] {
      catch_stop_signals();
      std::raise(SIGHUP);
      run();
    });
    EXPECT_EQ(status_text(wait_child(pid, 10)), "exit 129") << what;
  }
}

// A save past the file-size limit (ulimit -f) fails with EFBIG and says
// so, as a full disk does; SIGXFSZ no longer kills the program with a
// stray temporary file beside an unsaved data file.
TEST_F(limits_test, a_save_past_the_file_size_limit_is_told_and_keeps_the_files) {
  write_file("QSL.DAT", image("K1OLD"));
  dfstat = df_existing;
  fill(100);  // 17,300 bytes
  pid_t pid = start_child([] {
    catch_stop_signals();
    rlimit rl{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &rl);
    try {
      wtdata();
    } catch (const keys_exhausted&) {
      write_file("screen.txt", screen_dump());
      throw;
    }
  });
  EXPECT_EQ(status_text(wait_child(pid, 20)), "exit 200");  // at the window's key wait
  std::string shown = read_file("screen.txt");
  EXPECT_NE(shown.find("ERROR - THE DATA FILE COULD NOT BE SAVED!"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Writing the data file: File too large"), std::string::npos) << shown;
  EXPECT_EQ(read_file("QSL.DAT"), image("K1OLD"));
  EXPECT_EQ(files(), (std::vector<std::string>{"QSL.DAT", "screen.txt"}));
}
