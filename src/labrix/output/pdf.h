// PDF label sheets: every label of the label walk set on sheets of
// adhesive labels, one page a sheet.
#pragma once

#include <cstdio>
#include <string>

#include "labrix/output/sheets.h"

// The font the labels are set in, found through fontconfig.
inline constexpr const char* label_font = "DejaVu Sans Mono";

// Writes the labels as a PDF into fp, the first into label slot first - 1
// of the first sheet (1 to s.per()), with progress in window 0.  Returns
// "" when every byte went out, else why not (the writing stops there).
std::string wtsheets(std::FILE* fp, const sheet& s, int first);

// The PDF label sheets dialogue of the print menu: the file name, the
// sheet, the first label to use; then the labels are written.  Always 0.
int wtpdf();
// Removes, at the start of a run, the temporary files that PDFs killed
// before they were done (kill -9, a power loss) left beside the name a PDF
// takes when none is typed (LABELS.PDF), those no running copy holds.  A
// PDF under another name has them removed when the next one is written
// there.
void pdf_sweep();
