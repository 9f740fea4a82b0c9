// The table of label sheets, SHEETS.LST: the sheets of adhesive labels
// that the PDF label sheets are laid out for.
//
// One sheet a line, "NAME: UNIT PAGE-W PAGE-H ACROSS DOWN LABEL-W LABEL-H
// LEFT TOP PITCH-ACROSS PITCH-DOWN", lengths in UNIT ("mm" or "in"); LEFT
// and TOP place the top left label, the pitches are the steps from one
// label to the next.  A ";" starts a comment; empty lines are skipped.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

inline constexpr double pt_per_in = 72.0;
inline constexpr double pt_per_mm = 72.0 / 25.4;

inline constexpr std::size_t sheet_name_max = 24;  // characters of a name
inline constexpr std::size_t sheets_max = 16;      // sheets the menu shows
// The longest length a sheet may have: the long side of A0, the largest
// page printers take.
inline constexpr double length_most = 1189 * pt_per_mm;
// The most a table may hold: bytes in all, and characters in one line.
inline constexpr long sheets_bytes_max = 256 * 1024;
inline constexpr std::size_t sheet_line_max = 1024;

// One sheet; lengths in points (1/72 in), from the page's top left corner.
struct sheet {
  std::string name;
  bool inch = false;  // the table gives it in inches (else millimetres)
  double pw = 0, ph = 0;
  int across = 0, down = 0;
  double lw = 0, lh = 0;
  double left = 0, top = 0;
  double hpitch = 0, vpitch = 0;

  int per() const { return across * down; }
};

// Reads one line of the table into s.  Returns "" when s holds a sheet,
// "-" for a line without one (empty, comment), else why the line is wrong.
std::string sheetline(const std::string& line, sheet& s);

// A table as read: its sheets, or the first wrong line and why, or why
// the file as a whole cannot be used.
struct sheettable {
  std::vector<sheet> sheets;
  int badline = 0;   // number of the wrong line, 0 for none
  std::string text;   // that line as the file holds it; the file's path with a fault
  std::string why;
  std::string fault;  // why the file cannot be used ("" when it can)
};

// Reads a whole table from a stream, with the stop check, onto base: a
// sheet of the name of one of base's takes its place, any other is added
// after them.  A line longer than sheet_line_max, and a second sheet of
// one name, are wrong lines; a stream of more than sheets_bytes_max bytes
// is a fault.
sheettable readsheets(std::FILE* f, std::vector<sheet> base = {});

// The sheets built into LABRIX: those of data/SHEETS.LST, which the PDF
// label sheets offer when there is no SHEETS.LST anywhere.
std::vector<sheet> builtin_sheets();

// Where SHEETS.LST is found, as BUREAU.LST is: the first of the current
// directory, the directory LBXPATH names and the copy installed with the
// program that holds anything of that name (a FIFO or a directory too,
// to be refused); "" when there is none.
std::string findsheets();

// The sheets in force: the built-in ones with those of the SHEETS.LST
// found laid onto them.  A table that is no regular file, too large or
// unreadable is a fault, named in the result.
sheettable sheetsinforce();

// Where the text of a label goes.  Six lines of label text, the widest
// 34 characters, in a monospaced font: one size for every label of a
// sheet, as large as fits inside a margin (at most 14 points), the block
// centred across and down.
inline constexpr int text_cols = 34;  // widest label line
inline constexpr int text_rows = 5;   // lines with text (the sixth is empty)
inline constexpr double text_margin = 3 * pt_per_mm;
inline constexpr double text_most = 14;  // points
inline constexpr double text_least = 5;  // smaller is refused

// A font's measures, per point of size: the advance of each character,
// and the height above and below the baseline (a line is both).
struct fontmetrics {
  double advance, ascent, descent;
};
// DejaVu Sans Mono's, the font the labels are set in.
inline constexpr fontmetrics mono_metrics{1233.0 / 2048, 1901.0 / 2048, 483.0 / 2048};

// The text block of one label: the font size and, from the label's top
// left corner, the start of the first baseline and the step between lines.
struct labelfit {
  double size, x, y, step;
};
// The text block of a label of the sheet in a font: as large as it fits, centred.
labelfit fitlabel(const sheet& s, const fontmetrics& m);
// True when the sheet's labels take the text at the least size.
bool sheetroom(const sheet& s);
// The top left corner of label slot (0 is the page's top left label,
// counted across, row by row).
struct point {
  double x, y;
};
// The top left corner of a label slot on its page.
point labelcorner(const sheet& s, int slot);

// The sheet's line of the sheet menu: its letter, name, page, labels
// across x down and label size.
std::string sheetitem(const sheet& s, int index);
