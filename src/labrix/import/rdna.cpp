// The reader of NA label files: a fixed grid of eight lines per label.
#include <cstdio>
#include <string>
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

// Makes the label from its first (up to) five lines.
implabel nalabel(const std::string* lines, int got) {
  implabel lab;
  std::string_view s = lines[0];
  setfield(lab.call, word(s, lab), lab);
  char date[11], time[6] = "", freq[4] = "", mode[5] = "", rst[5] = "";
  setfield(date, word(s, lab), lab);
  if (got == 5) {
    s = lines[4];
    setfield(time, word(s, lab), lab);
    setfield(freq, word(s, lab), lab);
    setfield(mode, word(s, lab), lab);
    setfield(rst, word(s, lab), lab);
    eqfq2(lab.q2, date, time, freq, mode, rst);
  } else {
    lab.flaws |= fl_short;
    std::snprintf(lab.q2, sizeof lab.q2, "%s", *date ? date : " ");
  }
  std::snprintf(lab.q1, sizeof lab.q1, " ");
  std::snprintf(lab.q3, sizeof lab.q3, " ");
  std::snprintf(lab.q4, sizeof lab.q4, " ");
  return lab;
}

// True when none of the lines holds anything.
bool allblank(const std::string* lines, int got) {
  for (int i = 0; i < got; ++i)
    if (!blankline(lines[i])) return false;
  return true;
}

}  // namespace

int rdna_lines(linesrc& in, impsink& out) {
  std::string lines[8];
  if (!in.next()) return 0;
  for (;;) {
    int got = readlines(in, lines, 5);
    if (got == 0) return 0;
    if (!allblank(lines, got) && !out.put(nalabel(lines, got))) return -1;
    if (got < 5 || readlines(in, lines + 5, 3) < 3) return 0;
  }
}

int rdna(const char* ifile) {
  return readframe(ifile, "Reading NA label file.", "POINTER ERROR in routine RDNA!\n", rdna_lines);
}
