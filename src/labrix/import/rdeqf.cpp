// The reader of LOG-EQF label files.
#include <cstdio>
#include <string>
#include <string_view>

#include "labrix/import/readers.h"

namespace {

// The values of one label, each held at its width.
struct eqfvals {
  char date[11] = "";
  char time[6] = "";
  char freq[4] = "";
  char mode[5] = "";
  char rst[5] = "";
};

// The value right after the first key word of a line, up to a blank or
// the line end; a missing key word marks the label.
std::string_view keyval(std::string_view s, std::string_view key, implabel& lab) {
  std::size_t at = s.find(key);
  if (at == std::string_view::npos) {
    lab.flaws |= fl_missing;
    return {};
  }
  return upto_blank(s.substr(at + key.size()));
}

// Takes the call (line 1 from its first character up to the first blank),
// mode and frequency from line 1.
void line1(std::string_view s, implabel& lab, eqfvals& v) {
  setfield(lab.call, upto_blank(s), lab);
  setfield(v.mode, keyval(s, "MODE:", lab), lab);
  setfield(v.freq, keyval(s, "MHz:", lab), lab);
}

// Takes the date, time and report from line 2.
void line2(std::string_view s, implabel& lab, eqfvals& v) {
  setfield(v.date, keyval(s, "DATE:", lab), lab);
  setfield(v.time, keyval(s, "UTC:", lab), lab);
  setfield(v.rst, keyval(s, "RST:", lab), lab);
}

// Makes the label from the (up to) four lines after its "QSO" line.
implabel eqflabel(const std::string* lines, int got) {
  implabel lab;
  eqfvals v;
  if (got < 4) lab.flaws |= fl_short;
  if (got >= 1) line1(lines[0], lab, v);
  if (got >= 2) line2(lines[1], lab, v);
  eqfq2(lab.q2, v.date, v.time, v.freq, v.mode, v.rst);
  std::snprintf(lab.q1, sizeof lab.q1, " ");
  std::snprintf(lab.q3, sizeof lab.q3, " ");
  if (got >= 4) setfield(lab.q4, lines[3], lab);
  return lab;
}

}  // namespace

void eqfq2(char* q2, const char* date, const char* time, const char* freq, const char* mode, const char* rst) {
  std::snprintf(q2, 36, "%.10s %.5s %.3sMHz 2x%.4s %.4s", date, time, freq, mode, rst);
}

int rdeqf_lines(linesrc& in, impsink& out) {
  in.watch("QSO");
  std::string lines[4];
  while (findkey(in)) {
    int got = readlines(in, lines, 4);
    if (!out.put(eqflabel(lines, got))) return -1;
    if (got < 4) return 0;
  }
  return 0;
}

int rdeqf(const char* ifile) {
  return readframe(ifile, "Reading import label file.", "POINTER ERROR in routine RDEQF!\n", rdeqf_lines);
}
