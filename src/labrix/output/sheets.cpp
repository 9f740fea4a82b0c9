#include "labrix/output/sheets.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/datadir.h"
#include "platform/files.h"
#include "platform/signals.h"

namespace {

constexpr const char* tablename = "SHEETS.LST";
constexpr const char* white = " \t\r\n\v\f";
// Lengths that differ by less than this (a hundredth of a millimetre) are
// taken as equal: published figures are rounded.
constexpr double slack = 0.01 * pt_per_mm;

// s without white space at either end.
std::string trimmed(const std::string& s) {
  std::size_t b = s.find_first_not_of(white);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(white) - b + 1);
}

// The blank-separated words of s.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> w;
  std::istringstream in(s);
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

// A decimal number, the whole word; false for anything else.
bool number(const std::string& w, double& v) {
  const char* end = w.data() + w.size();
  auto [p, ec] = std::from_chars(w.data(), end, v, std::chars_format::fixed);
  return ec == std::errc() && p == end && std::isfinite(v);
}

// A count of labels, 1 to 99.
bool count(const std::string& w, int& v) {
  const char* end = w.data() + w.size();
  auto [p, ec] = std::from_chars(w.data(), end, v);
  return ec == std::errc() && p == end && v >= 1 && v <= 99;
}

// Why the name cannot stand in the menu; "" when it can.
std::string badname(const std::string& name) {
  if (name.empty()) return "no sheet name before the colon";
  if (name.size() > sheet_name_max) return "a sheet name has at most " + std::to_string(sheet_name_max) + " characters";
  for (unsigned char c : name)
    if (c < 32 || c == 127) return "a control character in the sheet name";
  return "";
}

// Reads the unit and the ten figures after the name; "" or why not.
std::string figures(const std::vector<std::string>& w, sheet& s) {
  if (w.empty() || (w[0] != "mm" && w[0] != "in")) return "the unit after the colon must be mm or in";
  if (w.size() != 11) return "the unit must be followed by 10 figures";
  s.inch = w[0] == "in";
  double unit = s.inch ? pt_per_in : pt_per_mm;
  double* lengths[] = {&s.pw, &s.ph, nullptr, nullptr, &s.lw, &s.lh, &s.left, &s.top, &s.hpitch, &s.vpitch};
  for (std::size_t i = 0; i < 10; ++i) {
    const std::string& x = w[i + 1];
    if (!lengths[i]) {
      if (!count(x, i == 2 ? s.across : s.down)) return "labels across and down must be whole numbers from 1 to 99";
      continue;
    }
    if (!number(x, *lengths[i])) return "\"" + x + "\" is not a number";
    if (*lengths[i] < 0) return "lengths may not be negative";
    *lengths[i] *= unit;
    if (*lengths[i] > length_most + slack) return "lengths may be at most 1189 mm (46.8 in), the long side of A0";
  }
  return "";
}

// Why labels laid out along one side do not fit; "" when they do.
std::string fits(const char* side, double page, int n, double size, double start, double pitch) {
  std::string along = side;
  if (page <= 0 || size <= 0) return "page and label sizes must be greater than 0";
  if (n > 1 && pitch + slack < size) return "the labels overlap: the pitch " + along + " is less than the label";
  if (start + (n - 1) * pitch + size > page + slack) return "the labels do not fit the page " + along;
  return "";
}

// Why the sheet cannot be drawn; "" when it can.
std::string badlayout(const sheet& s) {
  if (auto why = fits("across", s.pw, s.across, s.lw, s.left, s.hpitch); !why.empty()) return why;
  if (auto why = fits("down", s.ph, s.down, s.lh, s.top, s.vpitch); !why.empty()) return why;
  if (!sheetroom(s)) return "the labels are too small for six lines of text";
  return "";
}

// A length in the sheet's own unit, as short as it goes.
std::string shown(double pt, bool inch) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", std::round(pt / (inch ? pt_per_in : pt_per_mm) * 1000) / 1000);
  return buf;
}

// True when a and b are the same length within the slack.
bool near(double a, double b) { return std::fabs(a - b) < 0.5 * pt_per_mm; }

// The page's common name, or its size.
std::string pagename(const sheet& s) {
  if (near(s.pw, 210 * pt_per_mm) && near(s.ph, 297 * pt_per_mm)) return "A4";
  if (near(s.pw, 8.5 * pt_per_in) && near(s.ph, 11 * pt_per_in)) return "US Letter";
  return shown(s.pw, s.inch) + " x " + shown(s.ph, s.inch) + (s.inch ? " in" : " mm");
}

}  // namespace

std::string sheetline(const std::string& line, sheet& s) {
  std::string text = line.substr(0, line.find(';'));
  if (trimmed(text).empty()) return "-";
  std::size_t colon = text.find(':');
  if (colon == std::string::npos) return "no colon after the sheet name";
  s = sheet{};
  s.name = trimmed(text.substr(0, colon));
  if (auto why = badname(s.name); !why.empty()) return why;
  if (auto why = figures(words(text.substr(colon + 1)), s); !why.empty()) return why;
  return badlayout(s);
}

namespace {

// The sheets of data/SHEETS.LST, as it gives them.
constexpr const char* builtin_lines[] = {
    "Avery L7160: mm 210 297 3 7 63.5 38.1 7.25 15.15 66.0 38.1",
    "Avery L7163: mm 210 297 2 7 99.1 38.1 4.65 15.15 101.6 38.1",
    "Avery Zweckform 3475: mm 210 297 3 8 70 36 0 4.5 70 36",
    "Avery Zweckform 3474: mm 210 297 3 8 70 37 0 0.5 70 37",
    "Avery 5160: in 8.5 11 3 10 2.625 1 0.1875 0.5 2.75 1",
    "Avery 5163: in 8.5 11 2 5 4 2 0.15625 0.5 4.1875 2",
    "Label printer 89 x 36: mm 89 36 1 1 89 36 0 0 89 36",
};

// Reads one line of up to sheet_line_max characters (and one more, to
// tell a longer one) into line; false at the end.  bytes counts what was
// read.
bool tableline(std::FILE* f, std::string& line, long& bytes) {
  line.clear();
  int c;
  while ((c = std::getc(f)) != EOF) {
    ++bytes;
    if (c == '\n') return true;
    line += static_cast<char>(c);
    if (line.size() > sheet_line_max + 1 || bytes > sheets_bytes_max) return true;
  }
  return !line.empty();
}

// Lays s onto the sheets: in the place of the one of its name, else after
// them.
void layon(std::vector<sheet>& sheets, const sheet& s) {
  for (sheet& t : sheets)
    if (t.name == s.name) {
      t = s;
      return;
    }
  sheets.push_back(s);
}

// The line as a message shows it: without the CR of its line end, and a
// line too long for the table cut, "..." marking it.
std::string shownline(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  constexpr std::size_t shown_most = 60;
  if (line.size() > sheet_line_max) line = line.substr(0, shown_most - 3) + "...";
  return line;
}

}  // namespace

sheettable readsheets(std::FILE* f, std::vector<sheet> base) {
  sheettable t;
  t.sheets = std::move(base);
  std::string line;
  std::vector<std::string> mine;  // the names of this table's sheets
  long bytes = 0;
  for (int n = 1; tableline(f, line, bytes); ++n) {
    stopcheck();
    if (bytes > sheets_bytes_max) {
      t.sheets.clear();
      t.fault = "it is larger than " + std::to_string(sheets_bytes_max / 1024) + " KiB";
      return t;
    }
    sheet s;
    std::string why = line.size() > sheet_line_max
                          ? "the line is longer than " + std::to_string(sheet_line_max) + " characters"
                          : sheetline(line, s);
    if (why.empty() && std::find(mine.begin(), mine.end(), s.name) != mine.end())
      why = "a sheet of this name stands on an earlier line";
    if (why.empty()) {
      mine.push_back(s.name);
      layon(t.sheets, s);
    }
    if (why.empty() && t.sheets.size() > sheets_max)
      why = "the menu holds at most " + std::to_string(sheets_max) + " sheets";
    if (why.empty() || why == "-") continue;
    t.badline = n;
    t.text = shownline(line);
    t.why = why;
    t.sheets.clear();
    return t;
  }
  if (std::ferror(f)) {
    t.sheets.clear();
    t.fault = "it could not be read";
  }
  return t;
}

std::vector<sheet> builtin_sheets() {
  std::vector<sheet> sheets;
  for (const char* line : builtin_lines) {
    sheet s;
    sheetline(line, s);
    sheets.push_back(s);
  }
  return sheets;
}

std::string findsheets() {
  int err = 0;
  if (auto here = host_path(tablename); here && path_kind(*here, nullptr, &err) != file_kind::missing) return *here;
  if (const char* dir = std::getenv("LBXPATH"); dir && *dir) {
    std::string name = dir;
    if (name.back() != '/' && name.back() != '\\') name += '/';
    name += tablename;
    if (path_kind(name, nullptr, &err) != file_kind::missing) return name;
  }
  return datafile(tablename).value_or("");
}

sheettable sheetsinforce() {
  std::string path = findsheets();
  sheettable t;
  if (path.empty()) {
    t.sheets = builtin_sheets();
    return t;
  }
  int err = 0;
  t.text = path;
  if (path_kind(path, nullptr, &err) != file_kind::regular) {
    t.fault = "it is not a regular file";
    return t;
  }
  file_ptr f(open_file(path.c_str(), "r"));
  if (!f) {
    t.fault = std::string("it does not open: ") + std::strerror(errno);
    return t;
  }
  t = readsheets(f.get(), builtin_sheets());
  if (!t.fault.empty()) t.text = path;
  return t;
}

labelfit fitlabel(const sheet& s, const fontmetrics& m) {
  double w = s.lw - 2 * text_margin;
  double h = s.lh - 2 * text_margin;
  double line = m.ascent + m.descent;
  double size = std::min({text_most, w / (text_cols * m.advance), h / (text_rows * line)});
  double x = (s.lw - size * text_cols * m.advance) / 2;
  double y = (s.lh - size * text_rows * line) / 2 + size * m.ascent;
  return {size, x, y, size * line};
}

bool sheetroom(const sheet& s) { return fitlabel(s, mono_metrics).size >= text_least; }

point labelcorner(const sheet& s, int slot) {
  int col = slot % s.across;
  int row = slot / s.across;
  return {s.left + col * s.hpitch, s.top + row * s.vpitch};
}

std::string sheetitem(const sheet& s, int index) {
  char buf[96];
  std::string size = shown(s.lw, s.inch) + " x " + shown(s.lh, s.inch) + (s.inch ? " in" : " mm");
  std::snprintf(buf, sizeof buf, "%c  %-*s %-12s %2d x %-2d  %s", 'A' + index, static_cast<int>(sheet_name_max),
                s.name.c_str(), pagename(s).c_str(), s.across, s.down, size.c_str());
  return buf;
}
