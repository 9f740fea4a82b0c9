// The reader of NA label files: a fixed grid of eight lines per label.
#include <cstring>
#include <string_view>

#include "labrix/import/readers.h"

namespace {

// The next blank-separated word of s, s moved past it; a missing word
// marks the label.
std::string_view word(std::string_view& s, implabel& lab) {
  s = skipblanks(s);
  std::string_view w = upto_blank(s);
  s.remove_prefix(w.size());
  if (w.empty()) lab.flaws |= fl_missing;
  return w;
}

// Takes what line i (from 0) of the five that carry a label holds: the
// call and date on line 1, time, frequency, mode and report on line 5.
void naline(int i, std::string_view s, implabel& lab, qsovals& v) {
  if (i == 0) {
    setfield(lab.call, word(s, lab), lab);
    setfield(v.date, word(s, lab), lab);
  }
  if (i == 4) {
    setfield(v.time, word(s, lab), lab);
    setfield(v.freq, word(s, lab), lab);
    setfield(v.mode, word(s, lab), lab);
    setfield(v.rst, word(s, lab), lab);
  }
}

// Makes the QSO lines of a label from the values of its got lines.
void naqso(implabel& lab, const qsovals& v, int got) {
  if (got == 5) {
    eqfq2(lab.q2, v);
  } else {
    lab.flaws |= fl_short;
    std::memcpy(lab.q2, *v.date ? v.date : " ", *v.date ? sizeof v.date : 2);
  }
  lab.q1[0] = ' ';
  lab.q3[0] = ' ';
  lab.q4[0] = ' ';
}

// Passes over n lines; false when the file ended first.
bool passlines(linesrc& in, int n) {
  for (int i = 0; i < n; ++i)
    if (!in.next()) return false;
  return true;
}

}  // namespace

int rdna_lines(linesrc& in, impsink& out) {
  if (!in.next()) return 0;
  for (;;) {
    implabel lab;
    qsovals v;
    bool blank = true;
    int got = 0;
    for (; got < 5 && in.next(); ++got) {
      blank = blank && blankline(in.text());
      naline(got, in.text(), lab, v);
    }
    if (got == 0) return 0;
    naqso(lab, v, got);
    if (!blank && !out.put(lab)) return -1;
    if (got < 5 || !passlines(in, 3)) return 0;
  }
}

int rdna(const char* ifile) {
  return readframe(ifile, "Reading NA label file.", "POINTER ERROR in routine RDNA!\n", rdna_lines);
}
