// Bytes of a file, or of a text in memory, read one at a time or skipped
// in runs, through one page-aligned buffer.  Readers of
// length-counted formats (ADIF) take their input from here: nothing past
// the end of the bytes is ever handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/pagebuf.h"

class bytesrc {
 public:
  // stops: the reading looks for a stop signal at each read of the file
  // and ends there, as at the end of the bytes (stopped tells); a reading
  // on a thread of its own leaves that to the program's thread.
  explicit bytesrc(std::FILE* f, bool stops = true);
  explicit bytesrc(std::string_view bytes);  // the bytes outlive the source
  bytesrc(const bytesrc&) = delete;
  bytesrc& operator=(const bytesrc&) = delete;

  // The next byte, or -1 at the end (or on a read error).
  int get() { return pos < end ? buf[pos++] : slowget(); }
  // The next byte without taking it, or -1.
  int peek() { return pos < end || refill() ? buf[pos] : -1; }
  // Passes over n bytes; false when the bytes ended first.
  bool skip(std::size_t n);
  // Copies the next n bytes to dst; false when the bytes ended first.
  bool take(char* dst, std::size_t n);
  // The bytes in hand from the next one on (bringing more in when none
  // are); empty at the end.
  std::string_view inhand() {
    if (pos >= end && !refill()) return {};
    return {reinterpret_cast<const char*>(buf + pos), end - pos};
  }
  // Passes over n of the bytes in hand.
  void pass(std::size_t n) { pos += n; }
  // The place of the next byte in the whole of the bytes, from 0.
  std::uint64_t offset() const { return base + pos; }
  // Passes over bytes up to the next c (left in hand); false at the end.
  bool skipto(unsigned char c);
  // The error number of a failed read, 0 when the bytes simply ended.
  int error() const { return err; }
  // True when the reading ended for a stop signal: the reader ends the
  // program with the stop check.
  bool stopped() const { return halted; }

 private:
  int slowget();
  bool refill();
  bool halt();

  std::FILE* file = nullptr;
  bool stops = true;
  pagebuf store;
  const unsigned char* buf = nullptr;  // the bytes in hand
  unsigned char* page = nullptr;       // the bytes read, in store
  std::size_t pos = 0, end = 0;
  std::uint64_t base = 0;  // the offset of buf[0]
  bool atend = false;
  bool halted = false;
  int err = 0;
};
