// A stdio stream with a large buffer of its own, shared by the load and the
// save of the data file.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>

#include "platform/pagebuf.h"

namespace dfio {

// Records stream through a large stdio buffer: a million records load and
// save in a few seconds.
constexpr std::size_t iobuf_size = std::size_t{1} << 20;

// A stdio stream with its own large buffer, closed when dropped.
struct stream {
  std::FILE* f = nullptr;
  pagebuf buf;

  explicit stream(std::FILE* file) : f(file) {
    if (!f) return;
    buf = pagebuf(iobuf_size);
    std::setvbuf(f, buf.data(), _IOFBF, iobuf_size);
  }
  stream(const stream&) = delete;
  stream& operator=(const stream&) = delete;
  ~stream() {
    if (f) std::fclose(f);
  }
  // Closes the stream; 0 or the error of the close.
  int close() {
    int rc = std::fclose(f);
    f = nullptr;
    return rc == 0 ? 0 : errno;
  }
};

}  // namespace dfio
