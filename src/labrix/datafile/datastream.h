// A stdio stream with a large buffer of its own, shared by the load and the
// save of the data file.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <new>

#include "labrix/datafile/datafile.h"
#include "platform/files.h"
#include "platform/pagebuf.h"

namespace dfio {

// Records stream through a stdio buffer of 768 records (130 KB): a larger
// one reads no faster and is a large part of the memory a small file
// takes.  A read of whole buffers goes straight to the reader's memory,
// so the load reads a buffer of records at a time.
constexpr std::size_t iobuf_recs = 768;
constexpr std::size_t iobuf_size = iobuf_recs * recsize;

// A stdio stream with its own large buffer, closed when dropped (the
// buffer outlives the stream: it is declared first).
struct stream {
  pagebuf buf;
  file_ptr file;
  std::FILE* f = nullptr;

  // Without memory for the large buffer the stream keeps its own small one.
  explicit stream(std::FILE* opened) : file(opened), f(opened) {
    if (!f) return;
    try {
      buf = pagebuf(iobuf_size);
    } catch (const std::bad_alloc&) {
      return;
    }
    std::setvbuf(f, buf.data(), _IOFBF, iobuf_size);
  }
  // Closes the stream; 0 or the error of the close.
  int close() {
    f = nullptr;
    return close_file(file);
  }
};

}  // namespace dfio
