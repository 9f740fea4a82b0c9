// The printer: LBXPRN names a device or file to append to, or, when it
// begins with "|", a command that the bytes are piped into (for example
// "|lp -o raw").  Unset, the bytes are appended to LABRIX.PRN in the
// current directory.  What a command prints goes to a log file
// (LABRIX.PRN.log in the current directory), never to the screen.
//
// A command that takes no data, or does not finish once its input is
// closed, is waited for at most printer_wait_seconds (LBXPRN_TIMEOUT, in
// whole seconds from 1 to printer_wait_max, overrides it), then stopped and
// reported as a failure.  A command is not started while LBXPRN_TIMEOUT
// holds anything else: that is reported as the failure.
#pragma once

#include <cstddef>
#include <string>

inline constexpr int printer_wait_seconds = 10;
inline constexpr int printer_wait_max = 3600;

class printer {
 public:
  printer() = default;
  printer(const printer&) = delete;
  printer& operator=(const printer&) = delete;
  ~printer();

  // Opens the printer; false with why() set when it cannot be reached.
  bool open();
  // Starts command as LBXPRN's "|command" is started, what it prints
  // appended to the file log instead of LABRIX.PRN.log (the PDF label
  // sheets' print command, LBXPDFPRN); false with why() set when it does
  // not start.
  bool open_command(const std::string& command, const std::string& log);
  // Sends bytes exactly as given; false once anything failed.
  bool send(const char* bytes, std::size_t n);
  bool send(const std::string& s) { return send(s.data(), s.size()); }
  // Closes the stream, waits for a command; false when anything failed
  // (a short write, a full disk, a command that failed).
  bool close();
  // What went wrong first, for the operator ("printer: /dev/lp0: No space
  // left on device", "printer command failed with exit status 1").
  const std::string& why() const { return reason; }
  // The last line the command wrote to its log in this run, "" for none.
  std::string said() const;

 private:
  bool open_path(const std::string& path, const std::string& shown);
  bool start(const std::string& command, const std::string& log);
  bool wait_writable();
  void finish();
  bool fail(const std::string& text);
  bool fail_errno(int err);

  int fd = -1;
  int pid = -1;
  bool failed = false;
  std::string reason;
  std::string target;  // how messages name the printer
  int wait_s = printer_wait_seconds;
  bool stalled = false;  // the command took no data within wait_s
  std::string logpath;   // where the command's output goes
  long long logfrom = 0;  // the log's size when the command started
};
