// The printer: LBXPRN names a device or file to append to, or, when it
// begins with "|", a command that the bytes are piped into (for example
// "|lp -o raw").  Unset, the bytes are appended to LABRIX.PRN in the
// current directory.  What a command prints goes to a log file, never to
// the screen.
#pragma once

#include <cstddef>
#include <string>

class printer {
 public:
  printer() = default;
  printer(const printer&) = delete;
  printer& operator=(const printer&) = delete;
  ~printer();

  // Opens the printer; false with why() set when it cannot be reached.
  bool open();
  // Sends bytes exactly as given; false once anything failed.
  bool send(const char* bytes, std::size_t n);
  bool send(const std::string& s) { return send(s.data(), s.size()); }
  // Closes the stream, waits for a command; false when anything failed
  // (a short write, a full disk, a command that failed).
  bool close();
  const std::string& why() const { return reason; }

 private:
  int fd = -1;
  int pid = -1;
  bool failed = false;
  std::string reason;
};
