// The packing list: the bundles for the outgoing bureau, one row a bureau
// in chain order with its cards and QSOs, the totals, and apart from them
// the cards that go through no bureau; as a PDF page (or pages) and on
// the screen.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "labrix/output/bundles.h"

// The lines of a packing list, the same on paper and on the screen: the
// column headings, one row a bureau, the totals and the cards without a
// bureau, each pack_width characters.
struct packlines {
  std::string heading;
  std::vector<std::string> rows;
  std::string total;
  std::string loose;
};
inline constexpr int pack_width = 58;
packlines packtext(const bundles& b);

// A4 and US Letter, in points.
inline constexpr double a4_w = 210 * 72 / 25.4, a4_h = 297 * 72 / 25.4;
inline constexpr double letter_w = 8.5 * 72, letter_h = 11 * 72;

// Writes the packing list as a PDF into fp, on A4 pages or on US Letter
// when letter is set.  Returns "" when every byte went out, else why not.
std::string wtpacking(std::FILE* fp, const bundles& b, bool letter);

// The name the packing list goes under when the operator types none.
inline constexpr char packing_default[] = "PACKING.PDF";

// The packing list of the chain: the file name (PACKING.PDF, the overwrite
// question as for the label file), the PDF on the locale's paper, then
// the list on the screen until ESC or ENTER.  An empty chain is told in a
// window instead.  Always 0.
int packlist();
