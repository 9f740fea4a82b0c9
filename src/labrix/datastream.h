// A stdio stream with a large buffer of its own, shared by the load and the
// save of the data file.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace dfio {

// Records stream through a large stdio buffer: a million records load and
// save in a few seconds.
constexpr std::size_t iobuf_size = std::size_t{1} << 20;

// Where a read buffer starts: on a page boundary.  The kernel copies a
// file into a buffer that starts a few bytes past one (as every large
// block from malloc does) at a third of the speed.
constexpr std::size_t page_size = 4096;

// The first page boundary at or after p.
inline char* onpage(char* p) {
  auto addr = reinterpret_cast<std::uintptr_t>(p);
  return p + (page_size - addr % page_size) % page_size;
}

// A stdio stream with its own large buffer, closed when dropped.
struct stream {
  std::FILE* f = nullptr;
  std::unique_ptr<char[]> buf;

  explicit stream(std::FILE* file) : f(file) {
    if (!f) return;
    buf.reset(new char[iobuf_size + page_size - 1]);
    std::setvbuf(f, onpage(buf.get()), _IOFBF, iobuf_size);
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
