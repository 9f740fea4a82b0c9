// The QSO line of a label: the day, month, year, time, band, mode and
// report of a QSO laid out in the columns of the entry form's QSO row.
// The entry form and the ADIF reader make their QSO lines here.
#pragma once

// Builds in qsoptr (36 bytes) the label line of a QSO row's seven texts
// (DAY, MTH, YR, UTC, MHz, MODE, RST; DAY not empty), cut to 35 characters.
void buildqso(char* qsoptr, const char* const row[7]);
