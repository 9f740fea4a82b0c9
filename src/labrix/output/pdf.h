// PDF label sheets: every label of the label walk set on sheets of
// adhesive labels, one page a sheet.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "labrix/output/bundles.h"
#include "labrix/output/pdfkit.h"
#include "labrix/output/sheets.h"

// Writes the labels as a PDF into fp, the first into label slot first - 1
// of the first sheet (1 to s.per()), with progress in window 0; with
// covers, the cover label of each bureau's bundle goes before its group.
// Returns "" when every byte went out, else why not (the writing stops
// there).
std::string wtsheets(std::FILE* fp, const sheet& s, int first, const bundles* covers = nullptr);

// The PDF label sheets dialogue of the print menu: the file name, the
// sheet, the first label to use; then the labels are written.  Always 0.
int wtpdf();
// Removes, at the start of a run, the temporary files that PDFs killed
// before they were done (kill -9, a power loss) left beside the names a
// PDF takes when none is typed (LABELS.PDF, PACKING.PDF), those no running
// copy holds.  A PDF under another name has them removed when the next one
// is written there.
void pdf_sweep();

// Writes a PDF with write under a temporary name beside the file name and
// puts it in place, doing shown in window 0 meanwhile; when anything fails
// the file under the name stays as it was and window 1 tells why.  True
// when the new file is in place.
bool putpdf(const char* name, const char* doing, const std::function<std::string(std::FILE*)>& write);
