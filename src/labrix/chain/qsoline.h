// The QSO line of a label: the day, month, year, time, band, mode and
// report of a QSO laid out in the columns of the entry form's QSO row.
// The entry form and the ADIF reader make their QSO lines here; the ADIF
// file of the QSOs marked as sent reads them back here.
#pragma once

#include <string_view>

#include "labrix/chain/bandmode.h"

// The months as a QSO line names them.
inline constexpr const char* qsomonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Builds in qsoptr (36 bytes) the label line of a QSO row's seven texts
// (DAY, MTH, YR, UTC, MHz, MODE, RST; DAY not empty), cut to 35 characters.
void buildqso(char* qsoptr, const char* const row[7]);
void buildqso(char* qsoptr, const std::string_view row[7]);

// A QSO as its QSO line gives it.
struct qsoread {
  int year, month, day, hour, minute;
  const bandrow* band;
  const moderow* mode;  // the row the line's mode name stands for
  char rst[5];          // the report as written, up to 4 characters
};

// Reads a QSO line in a layout LABRIX composes: the entry form's and the
// ADIF import's ("5  JAN 24 1234Z 14MHz  2xCW  599", as buildqso makes
// it), or the LOG-EQF and NA import's ("12-Mar-24 1234 14MHz 2xCW 599")
// with a date that needs no guess (day, month name and year; YYYY-MM-DD;
// YYYYMMDD) and a time HHMM or HH:MM.  A two-digit year is the latest year
// not after thisyear that ends in it.  False for any other line (blanks at
// its end aside), and for a date that is none, a band or a mode the tables
// do not know or a report of other than printable characters.
bool readqso(std::string_view line, int thisyear, qsoread& q);
