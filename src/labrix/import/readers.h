// The label-file readers of the import.  Each has a pure part over lines
// (NAME_lines, for tests and fuzzing) and the reader the import driver
// calls with a file name, which runs it inside the reader frame.
#pragma once

#include "labrix/import/readframe.h"
#include "toolkit/menus.h"

// "Confirming" label files.  CT files: the first three QSO lines lose their
// leading blanks.  LABRIX's own label files: every line is kept as written,
// and the separator's "NO BUREAU!" label is skipped in both.
int rdimport_lines(linesrc& in, impsink& out);  // CT's label files
int rdown_lines(linesrc& in, impsink& out);     // LABRIX's label files
// Reads a "Confirming" label file; own 1 for a label file of LABRIX.
// 0 at the end of the file, -1 after memory exhaustion or a file error.
int rdimport(const char* ifile, int own = 0);

// LOG-EQF label files: a "QSO" line, then the call, MODE: and MHz: on line
// 1, DATE:, UTC: and RST: on line 2, and the fourth QSO line on line 4.
int rdeqf_lines(linesrc& in, impsink& out);
// Reads a LOG-EQF label file; results as rdimport.
int rdeqf(const char* ifile);

// NA label files: a header line, then labels of eight lines, the call and
// date on line 1 and time, frequency, mode and report on line 5.
int rdna_lines(linesrc& in, impsink& out);
// Reads an NA label file; results as rdimport.
int rdna(const char* ifile);

// Generic files: comma delimited (five quoted fields a line) and line
// delimited (five lines a label), chosen in the generic format menu.
int generic1_lines(linesrc& in, impsink& out);  // comma delimited
int generic2_lines(linesrc& in, impsink& out);  // line delimited
// Reads a comma-delimited file; results as rdimport.
int generic1(const char* ifile);
// Reads a line-delimited file; results as rdimport.
int generic2(const char* ifile);
// The generic format menu.
inline constexpr mform rdgen[] = {
    {25, 8, "Comma delimited format", 'C'},
    {25, 10, "Line delimited format", 'L'},
    {25, 12, "Return to previous menu", 'R'},
    {22, 1, "GENERIC FORMAT SELECTION MENU"},
    {6, 16, "Press first letter to select, or highlight with arrow keys and <ENTER>"},
    {7, 24, "(Consult the LABRIX User's Manual for more information about formats.)"},
};

// Shows the generic format menu once and runs the chosen reader; 0.
int rdgenmen(const char* gfile);

// ADIF files: asks which QSOs to take and the comment of their labels,
// reads the file and shows the figures.  0 after the figures or ESC, -1
// after memory exhaustion or a file error.
int rdadif(const char* ifile);
// True when the named file is an ADX (XML) file rather than ADIF.
bool adxfile(const char* ifile);

// The values of the QSO line of a LOG-EQF or NA label, each held at its
// width.
struct qsovals {
  char date[11] = "";
  char time[6] = "";
  char freq[4] = "";
  char mode[5] = "";
  char rst[5] = "";
};
// The QSO line of a LOG-EQF or NA label: date, time, frequency and mode
// ("14MHz 2xCW") and report.
void eqfq2(char* q2, const qsovals& v);
