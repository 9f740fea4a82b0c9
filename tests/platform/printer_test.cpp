// The printer stream: default file, LBXPRN file or device, piped command.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/printer.h"
#include "support/harness.h"

namespace {

// A scratch directory as the current one, LBXPRN unset, a 1 s wait limit.
class printer_test : public ::testing::Test {
 protected:
  // Each test starts without a printer setting, and the short limit keeps the tests of hanging
  // commands quick.
  void SetUp() override {
    unsetenv("LBXPRN");
    setenv("LBXPRN_TIMEOUT", "1", 1);
  }
  void TearDown() override {
    unsetenv("LBXPRN");
    unsetenv("LBXPRN_TIMEOUT");
    // Set by the drive mapping test alone, but cleared here so that it goes even when that test
    // fails early.
    unsetenv("LBXDRIVE_C");
  }

  // Opens the printer on setting, sends bytes and closes it; the result
  // of the whole run.
  bool print(const char* setting, const std::string& bytes) {
    // Null leaves the variable as it is, which is the default file as long as no earlier call in
    // the test has set it.
    if (setting) setenv("LBXPRN", setting, 1);
    if (!prn.open()) return false;
    bool sent = prn.send(bytes);
    // close stands first so that it runs even after a failed send; a command's exit status is
    // known only once it has ended.
    return prn.close() && sent;
  }

  scratch_dir tmp;
  printer prn;
};

// Every byte value, many times over: more than a pipe holds at once.
std::string all_bytes() {
  // 1024 times 256 is 262144 bytes, while a Linux pipe holds 65536 by default, so the writer must
  // wait for the reader at least once.
  std::string s;
  for (int n = 0; n < 1024; ++n)
    for (int c = 0; c < 256; ++c) s += static_cast<char>(c);
  return s;
}

// Seconds taken by f.
template <class F>
double seconds_of(F&& f) {
  // The steady clock is not moved by changes to the system time.
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TEST_F(printer_test, default_file_is_appended_to) {
  // The mixed line ends must arrive untouched, and the second run must add to the first, not
  // replace it.
  EXPECT_TRUE(print(nullptr, "ab\r\n\n"));
  EXPECT_TRUE(print(nullptr, "c\n\r"));
  EXPECT_EQ(read_file(tmp.file("LABRIX.PRN")), "ab\r\n\nc\n\r");
}

TEST_F(printer_test, lbxprn_names_a_file_through_the_drive_mapping) {
  std::filesystem::create_directory(tmp.file("cdrive"));
  setenv("LBXDRIVE_C", tmp.file("cdrive").c_str(), 1);
  write_file(tmp.file("cdrive/OUT.PRN"), "old\n");
  // The typed name differs in case from the existing file, which must be found and appended to,
  // not joined by a second one.
  EXPECT_TRUE(print("c:out.prn", "new\r\n"));
  EXPECT_EQ(read_file(tmp.file("cdrive/OUT.PRN")), "old\nnew\r\n");
  EXPECT_TRUE(print(tmp.file("plain.prn").c_str(), "x"));
  EXPECT_EQ(read_file(tmp.file("plain.prn")), "x");
}

// A wait limit that is no whole number from 1 to 3600 keeps a command from
// starting and says so; a file printer does not wait, so it still prints.
TEST_F(printer_test, a_wait_limit_out_of_range_is_reported) {
  // 0 and 3601 lie just outside the range; "5s" shows that a number followed by text is refused as
  // well.
  for (const char* bad : {"0", "3601", "99999", "abc", "5s", "-1"}) {
    setenv("LBXPRN_TIMEOUT", bad, 1);
    EXPECT_FALSE(print("|cat >OUT", "x")) << bad;
    EXPECT_EQ(prn.why(),
              std::string("printer: LBXPRN_TIMEOUT is \"") + bad + "\", not a whole number of seconds from 1 to 3600");
    // The shell creates OUT as soon as it starts the command, so its absence proves nothing was
    // run. The accepted limits come afterwards because they do create it.
    EXPECT_FALSE(std::filesystem::exists(tmp.file("OUT"))) << bad;
    EXPECT_TRUE(print(tmp.file("plain.prn").c_str(), "y")) << bad;
  }
  // Both ends of the range are accepted, and an empty value is not treated as an error.
  for (const char* good : {"1", "3600", ""}) {
    setenv("LBXPRN_TIMEOUT", good, 1);
    EXPECT_TRUE(print("|cat >OUT", "x")) << good;
  }
}

TEST_F(printer_test, unreachable_printer_is_reported) {
  EXPECT_FALSE(print("Q:LPT1", "x"));
  EXPECT_EQ(prn.why(), "printer: Q:LPT1: No such device");
  EXPECT_FALSE(print(tmp.path().c_str(), "x"));
  EXPECT_EQ(prn.why(), "printer: " + tmp.path() + ": Is a directory");
  // A bar followed by nothing but blanks is refused before any shell is started.
  EXPECT_FALSE(print("| ", "x"));
  EXPECT_EQ(prn.why(), "printer: LBXPRN names no command after \"|\"");
  printer idle;
  EXPECT_FALSE(idle.send("x"));
  EXPECT_EQ(idle.why(), "printer: not open");
}

TEST_F(printer_test, full_device_fails) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // The device opens normally and refuses the data with "no space", so the error has to be caught
  // while sending or closing.
  EXPECT_FALSE(print("/dev/full", "label\r\n"));
  EXPECT_EQ(prn.why(), "printer: /dev/full: No space left on device");
  EXPECT_FALSE(prn.send("more"));
}

TEST_F(printer_test, command_receives_the_exact_bytes) {
  const std::string bytes = all_bytes();
  EXPECT_TRUE(print("|cat > got.bin", bytes)) << prn.why();
  // The file can be read at once because closing the printer waits for the command to end.
  EXPECT_EQ(read_file(tmp.file("got.bin")), bytes);
}

TEST_F(printer_test, failing_command_is_reported) {
  struct row {
    const char* command;
    std::string why;
  };
  // 127 is the shell's status for a command it cannot find, hence the added words. In the last row
  // $$ is the shell's own process number, so it kills itself and ends by signal, without an exit
  // status.
  const row rows[] = {
      {"|exit 3", "printer command failed with exit status 3"},
      {"|cat >/dev/null; exit 1", "printer command failed with exit status 1"},
      {"|lbx-no-such-command-here", "printer command failed with exit status 127 (command not found)"},
      {"|kill -9 $$", "printer command was stopped by signal 9 (Killed)"},
  };
  for (const row& r : rows) {
    EXPECT_FALSE(print(r.command, "label\r\n")) << r.command;
    EXPECT_EQ(prn.why(), r.why) << r.command;
  }
}

TEST_F(printer_test, command_that_stops_reading_does_not_end_the_program) {
  // The status 0 is a success, so the failure can come only from the pipe. The data is more than
  // the pipe holds, so writing must meet the closed end; the SIGPIPE this raises would by default
  // end the test program.
  EXPECT_FALSE(print("|exit 0", all_bytes()));
  EXPECT_EQ(prn.why(), "printer command \"exit 0\": Broken pipe");
}

TEST_F(printer_test, command_output_goes_to_the_log_not_the_screen) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The closing cat reads the label, so the command does not fail for leaving its input unread.
  bool ok = print("|echo out; echo err >&2; cat >/dev/null", "label\r\n");
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ok) << prn.why();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_EQ(read_file(tmp.file("LABRIX.PRN.log")), "out\nerr\n");
}

TEST_F(printer_test, hanging_command_is_stopped) {
  // One byte fits into the pipe, so sending succeeds and the limit runs out while waiting for the
  // command to end.
  double took = seconds_of([&] { EXPECT_FALSE(print("|sleep 100", "x")); });
  EXPECT_EQ(prn.why(), "printer command did not finish within 1 second and was stopped");
  EXPECT_LT(took, 5.0);

  // Here the pipe fills up and sending itself stalls, which gives the other message. Five seconds
  // leaves room above the 1 second limit yet stays far below the 100 of the sleep.
  took = seconds_of([&] { EXPECT_FALSE(print("|sleep 100", all_bytes())); });
  EXPECT_EQ(prn.why(), "printer command took no data for 1 second");
  EXPECT_LT(took, 5.0);
}

}  // namespace
