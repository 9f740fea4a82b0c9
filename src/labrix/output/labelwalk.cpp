/*
 * Lays out a label's bytes from a record's fields and gathers them in a block for the stream. A
 * writer repeats room, labbytes, took and next, then calls flush for the last partial block and
 * the first error.
 */
#include "labrix/output/labelwalk.h"

#include <cerrno>

#include "toolkit/windows.h"

namespace {

// A line end of up to two bytes, stored as two whatever its length, so
// that writing it takes no loop.
struct lineend {
  char b[2];
  std::size_t n;
  explicit lineend(std::string_view e) : b{e.size() > 0 ? e[0] : '\0', e.size() > 1 ? e[1] : '\0'}, n(e.size()) {}
  char* put(char* out) const {
    std::memcpy(out, b, 2);
    // For "\n" both stored bytes are copied but the end moves by one, so the next copy overwrites
    // the spare NUL.
    return out + n;
  }
};

}  // namespace

int labcount() { return totrec + (sep && sep->next != tail ? 1 : 0); }

std::string labtext(const qsl* rec, const char* eol, const char* end6) {
  char bytes[label_most];
  return {bytes, labbytes(bytes, rec, eol, end6)};
}

char* labbytes(char* out, const qsl* rec, std::string_view eol, std::string_view end6) {
  lineend e(eol);
  std::memcpy(out, labhead.data(), labhead.size());
  out = e.put(labcopy(out + labhead.size(), rec->call));
  out = e.put(labcopy(out, rec->q1));
  out = e.put(labcopy(out, rec->q2));
  out = e.put(labcopy(out, rec->q3));
  out = e.put(labcopy(out, rec->q4));
  return lineend(end6).put(out);
}

std::array<std::string_view, 5> labparts(const qsl* rec) {
  return {labfield(rec->call), labfield(rec->q1), labfield(rec->q2), labfield(rec->q3), labfield(rec->q4)};
}

void labprogress(int n) { count_w(17, 3, "Records saved: ", n); }

void labprogress(int from, int to) { counts_w(17, 3, "Records saved: ", from, to); }

char* labsink::room() {
  // Of the block's 65,536 bytes, more than 65,280 in use trigger the write.
  if (sizeof buf_ - used_ < piece_most && flush() != 0) return nullptr;
  return buf_ + used_;
}

qsl* labsink::next(const qsl* rec, const char* msg) {
  // A failure here is only kept in err_; a later flush returns it.
  if (labends(rec)) flush();
  return labnext(rec, msg);
}

int labsink::flush() {
  if (err_ == 0 && used_ > 0) {
    errno = 0;
    if (std::fwrite(buf_, 1, used_, fp_) != used_) err_ = errno ? errno : EIO;
  }
  // Emptied after a failure too, so room still has space while err_ stops further writes.
  used_ = 0;
  return err_;
}
