// The generic imports: the comma-delimited and line-delimited layouts and
// the menu that chooses between them.
#include <string_view>

#include "console/console.h"
#include "labrix/import/readers.h"
#include "toolkit/beep.h"
#include "toolkit/menus.h"

namespace {

// The fields of a comma-delimited line.
struct fields {
  std::string_view f[5];
  int n = 0;
};

// Splits a line as LABRIX writes it: a quote, five texts joined by quote,
// comma, quote, and a closing quote at the end (blanks may follow).  Quotes inside the
// texts stay part of them.  False for any other line.
bool ownsplit(std::string_view s, fields& out) {
  s = s.substr(0, s.find_last_not_of(' ') + 1);
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
  std::string_view inner = s.substr(1, s.size() - 2);
  fields got;
  for (;;) {
    std::size_t sep = inner.find("\",\"");
    if (got.n == 4) {
      if (sep != std::string_view::npos) return false;
      got.f[got.n++] = inner;
      out = got;
      return true;
    }
    if (sep == std::string_view::npos) return false;
    got.f[got.n++] = inner.substr(0, sep);
    inner.remove_prefix(sep + 3);
  }
}

// Splits a line into the texts between pairs of quotes; a field without a
// closing quote runs to the line end and marks the label.
fields quotesplit(std::string_view s, implabel& lab) {
  fields out;
  std::size_t open = s.find('"');
  while (out.n < 5 && open != std::string_view::npos) {
    std::size_t close = s.find('"', open + 1);
    if (close == std::string_view::npos) {
      lab.flaws |= fl_unclosed;
      out.f[out.n++] = s.substr(open + 1);
      break;
    }
    out.f[out.n++] = s.substr(open + 1, close - open - 1);
    open = s.find('"', close + 1);
  }
  return out;
}

// Makes the label of a comma-delimited line that holds a quote.
implabel comlabel(std::string_view s) {
  implabel lab;
  fields fs;
  if (!ownsplit(s, fs)) fs = quotesplit(s, lab);
  char* q[] = {lab.q1, lab.q2, lab.q3, lab.q4};
  for (char* line : q) line[0] = ' ';
  setfield(lab.call, fs.f[0], lab);
  for (int i = 1; i < fs.n; ++i) setfield(q[i - 1], sizeof lab.q1, fs.f[i], lab);
  return lab;
}

}  // namespace

int generic1_lines(linesrc& in, impsink& out) {
  while (in.next()) {
    std::string_view s = in.text();
    if (s.find('"') == std::string_view::npos) continue;
    if (!out.put(comlabel(s))) return -1;
  }
  return 0;
}

int generic2_lines(linesrc& in, impsink& out) {
  for (;;) {
    bool got = in.next();
    while (got && blankline(in.text())) got = in.next();
    if (!got) return 0;
    implabel lab;
    setfield(lab.call, in.text(), lab);
    char* q[] = {lab.q1, lab.q2, lab.q3, lab.q4};
    for (char* line : q) {
      if (!in.next()) {
        lab.flaws |= fl_short;
        break;
      }
      setfield(line, sizeof lab.q1, in.text(), lab);
    }
    if (!out.put(lab)) return -1;
    if (lab.flaws & fl_short) return 0;
  }
}

int generic1(const char* ifile) {
  return readframe(ifile, "Reading import label file.", "POINTER ERROR in routine GENERIC1!\n", generic1_lines);
}

int generic2(const char* ifile) {
  return readframe(ifile, "Reading import label file.", "POINTER ERROR in routine GENERIC2!\n", generic2_lines);
}

int rdgenmen(const char* gfile) {
  con_clear();
  int gensel = menuctl(rdgen);
  con_clear();
  switch (menukey(gensel, rdgen)) {
    case 'C': generic1(gfile); break;
    case 'L': generic2(gfile); break;
    case 'R': break;
    default: beep();
  }
  return 0;
}
