// Reading PDF label sheets back with poppler's tools: the page size and
// count (pdfinfo) and every word with its box (pdftotext -bbox).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "labrix/output/sheets.h"

// A word on a page, its box in points from the page's top left corner.
struct pdfword {
  int page;  // from 1
  double x0, y0, x1, y1;
  std::string text;
};

struct pdfread {
  int pages = 0;
  double pw = 0, ph = 0;  // the first page's size in points
  std::vector<pdfword> words;
};

// What poppler reads from the PDF file at path.
pdfread readpdf(const std::string& path);

// The text of the PDF file at path as pdftotext -layout gives it.
std::string pdftext(const std::string& path);

// The slot (0 to s.per() - 1) whose label holds the whole word, or -1.
int slotof(const sheet& s, const pdfword& w);

// The words read back, label by label: (page, slot) to its words in
// reading order, one blank between them.  Words outside every label are
// under slot -1.
std::map<std::pair<int, int>, std::string> bylabel(const sheet& s, std::vector<pdfword> words);

// The shipped sheet table.
std::vector<sheet> shippedsheets();
