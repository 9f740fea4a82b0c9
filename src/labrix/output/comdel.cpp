/*
 * Builds quoted lines directly in the sink's memory: wtcomdel asks for room, combytes fills it,
 * took records the new end, and the walk moves on until labgives turns a record down.
 */
#include "labrix/output/comdel.h"

#include "labrix/output/labelwalk.h"

// combytes checks no bounds, so the longest line must fit the room handed out.
static_assert(comline_most <= labsink::piece_most);

namespace {

// Writes the text of a field after its separator.
template <std::size_t N>
char* putfield(char* out, const char (&f)[N]) {
  // Closes the previous quote, adds the comma and opens the next quote.
  std::memcpy(out, "\",\"", 3);
  return labcopy(out + 3, f);
}

}  // namespace

std::string comline(const qsl* rec) {
  char bytes[comline_most];
  return {bytes, combytes(bytes, rec)};
}

char* combytes(char* out, const qsl* rec) {
  *out = '"';
  out = labcopy(out + 1, rec->call);
  out = putfield(out, rec->q1);
  out = putfield(out, rec->q2);
  out = putfield(out, rec->q3);
  out = putfield(out, rec->q4);
  std::memcpy(out, "\"\r\n", 3);
  return out + 3;
}

int wtcomdel(std::FILE* fp) {
  const char* msg = "POINTER ERROR IN WTCOMDEL";
  labsink out(fp);
  int n = 0;
  for (qsl* rec = labfirst(msg); labgives(rec);) {
    char* at = out.room();
    if (!at) return out.flush();
    out.took(combytes(at, rec));
    rec = out.next(rec, msg);
    labprogress(++n);
  }
  return out.flush();
}
