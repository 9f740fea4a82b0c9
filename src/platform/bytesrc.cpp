/*
 * Feeds a reader from a stream in chunks of 65536 bytes, or from a caller's memory in one piece,
 * through one cursor. The bytes in hand are those from pos up to end in buf; a method that runs
 * out of them calls refill, where all reading of the file takes place. A source over memory starts
 * with atend set, so refill turns back before it touches the null file and page.
 */
#include "platform/bytesrc.h"

#include <cerrno>
#include <cstring>

#include "platform/signals.h"

namespace {
constexpr std::size_t chunk = 65536;
}  // namespace

bytesrc::bytesrc(std::FILE* f, bool checks)
    : file(f),
      stops(checks),
      store(chunk),
      buf(reinterpret_cast<unsigned char*>(store.data())),
      page(reinterpret_cast<unsigned char*>(store.data())) {}

bytesrc::bytesrc(std::string_view bytes)
    : buf(reinterpret_cast<const unsigned char*>(bytes.data())), end(bytes.size()), atend(true) {}

// True when the reading ends for a stop signal that has arrived.
bool bytesrc::halt() {
  if (!stops || !stop_signal()) return false;
  halted = atend = true;
  return true;
}

// Brings the next bytes in; false when there are none.
bool bytesrc::refill() {
  if (atend || halt()) return false;
  // The old end is added before fread replaces it, which keeps offset() right: after one full
  // chunk base is 65536 and pos 0.
  base += end;
  pos = 0;
  end = std::fread(page, 1, chunk, file);
  if (end > 0) return true;
  if (halt()) return false;  // a read cut short by a stop signal
  if (std::ferror(file)) err = errno ? errno : EIO;
  atend = true;
  return false;
}

int bytesrc::slowget() { return refill() ? buf[pos++] : -1; }

bool bytesrc::skip(std::size_t n) {
  while (n > 0) {
    if (pos >= end && !refill()) return false;
    std::size_t step = end - pos < n ? end - pos : n;
    pos += step;
    n -= step;
  }
  return true;
}

bool bytesrc::take(char* dst, std::size_t n) {
  while (n > 0) {
    if (pos >= end && !refill()) return false;
    std::size_t step = end - pos < n ? end - pos : n;
    std::memcpy(dst, buf + pos, step);
    pos += step;
    dst += step;
    n -= step;
  }
  return true;
}

bool bytesrc::skipto(unsigned char c) {
  for (;;) {
    if (pos >= end && !refill()) return false;
    const void* at = std::memchr(buf + pos, c, end - pos);
    if (at) {
      pos = static_cast<std::size_t>(static_cast<const unsigned char*>(at) - buf);
      return true;
    }
    pos = end;
  }
}
