// The reader of LOG-EQF label files.
#include <cstring>
#include <string_view>

#include "labrix/import/readers.h"

namespace {

// The word of a label's first line.
constexpr std::string_view eqfkey = "QSO";

// The value right after the first key word of a line, up to a blank or
// the line end; a missing key word marks the label.  The key word's
// length is known where it is compiled, so that each place it may stand
// is compared in line.
template <std::size_t N>
std::string_view keyval(std::string_view s, const char (&key)[N], implabel& lab) {
  std::size_t at = s.find(key, 0, N - 1);
  if (at == std::string_view::npos) {
    lab.flaws |= fl_missing;
    return {};
  }
  return upto_blank(s.substr(at + N - 1));
}

// Takes the call (line 1 from its first character up to the first blank),
// mode and frequency from line 1.
void line1(std::string_view s, implabel& lab, qsovals& v) {
  setfield(lab.call, upto_blank(s), lab);
  setfield(v.mode, keyval(s, "MODE:", lab), lab);
  setfield(v.freq, keyval(s, "MHz:", lab), lab);
}

// Takes the date, time and report from line 2.
void line2(std::string_view s, implabel& lab, qsovals& v) {
  setfield(v.date, keyval(s, "DATE:", lab), lab);
  setfield(v.time, keyval(s, "UTC:", lab), lab);
  setfield(v.rst, keyval(s, "RST:", lab), lab);
}

// Takes what line i (from 0) of the four after the "QSO" line holds.
void eqfline(int i, std::string_view s, implabel& lab, qsovals& v) {
  if (i == 0) line1(s, lab, v);
  if (i == 1) line2(s, lab, v);
  if (i == 3) setfield(lab.q4, s, lab);
}

// Appends the text of a field of N bytes (at most N - 1 characters, the
// rest NULs) at to; the place after the text.  The field's first N - 1
// bytes are copied whole, at a fixed length: what follows the text is
// written over by what comes after it, or is the NULs that end the line.
template <std::size_t N>
char* putfield(char* to, const char (&text)[N]) {
  std::memcpy(to, text, N - 1);
  std::size_t len = 0;
  while (len < N - 1 && text[len]) ++len;
  return to + len;
}

}  // namespace

// "DATE TIME FREQMHz 2xMODE RST", each value within its field's width:
// never more than the 35 characters that q2 holds.
void eqfq2(char* q2, const qsovals& v) {
  static_assert(sizeof v.date + sizeof v.time + sizeof v.freq + 6 + sizeof v.mode + sizeof v.rst - 1 <= 36);
  std::memset(q2, 0, 36);
  char* p = putfield(q2, v.date);
  *p++ = ' ';
  p = putfield(p, v.time);
  *p++ = ' ';
  p = putfield(p, v.freq);
  std::memcpy(p, "MHz 2x", 6);
  p = putfield(p + 6, v.mode);
  *p++ = ' ';
  putfield(p, v.rst);
}

int rdeqf_lines(linesrc& in, impsink& out) {
  in.watch(eqfkey);
  while (findkey(in)) {
    implabel lab;
    qsovals v;
    int got = 0;
    for (; got < 4 && in.next(); ++got) eqfline(got, in.text(), lab, v);
    if (got < 4) lab.flaws |= fl_short;
    eqfq2(lab.q2, v);
    lab.q1[0] = ' ';
    lab.q3[0] = ' ';
    if (!out.put(lab)) return -1;
    if (got < 4) return 0;
  }
  return 0;
}

int rdeqf(const char* ifile) {
  return readframe(ifile, "Reading import label file.", "POINTER ERROR in routine RDEQF!\n", rdeqf_lines);
}
