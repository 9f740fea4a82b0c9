#include "labrix/output/labelwalk.h"

#include <cerrno>

#include "console/console.h"
#include "labrix/app/frame.h"

namespace {

// Ends the program unless rec is a record with its marker.
void labcheck(const qsl* rec, const char* msg) {
  if (!rec || rec->ck != qsl_mark) errexit(msg);
}

}  // namespace

qsl* labfirst(const char* msg) {
  labcheck(head, msg);
  labcheck(head->next, msg);
  return head->next;
}

// The record after the next one is asked for from memory while the next
// one is written: a chain stored in log order lies scattered in memory.
qsl* labnext(const qsl* rec, const char* msg) {
  stopcheck();
  qsl* next = rec->next;
  labcheck(next, msg);
  if (const qsl* after = next->next) {
    __builtin_prefetch(after);
    __builtin_prefetch(reinterpret_cast<const char*>(after) + 64);
    __builtin_prefetch(reinterpret_cast<const char*>(after) + 128);
  }
  return next;
}

bool labgives(const qsl* rec) {
  if (rec == tail) return false;
  return !(rec == sep && rec->next == tail);
}

std::string labtext(const qsl* rec, const char* eol, const char* end6) {
  std::string s;
  labtext(s, rec, eol, end6);
  return s;
}

void labtext(std::string& out, const qsl* rec, const char* eol, const char* end6) {
  out += labhead;
  for (std::string_view part : labparts(rec)) {
    out += part;
    out += eol;
  }
  out += end6;
}

std::array<std::string_view, 5> labparts(const qsl* rec) {
  return {labfield(rec->call), labfield(rec->q1), labfield(rec->q2), labfield(rec->q3), labfield(rec->q4)};
}

void labprogress(int n) {
  if (n % 10 != 0) return;
  con_goto(17, 3);
  con_puts("Records saved: ");
  con_putint(n);
}

int labput(std::FILE* fp, const std::string& bytes) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size()) return 0;
  return errno ? errno : EIO;
}
