#include "labrix/output/pdf.h"

#include <algorithm>
#include <cstring>

#include "labrix/output/labelwalk.h"
#include "labrix/output/pdfkit.h"

namespace {

constexpr const char* firstmsg = "POINTER ERROR IN ROUTINE WTSHEETS";
constexpr const char* nextmsg = "POINTER ERROR IN WTSHEETS";
// The country key of a cover label is this many times the size of the
// label text: three text rows high, six characters a third of the width.
constexpr double cover_scale = 3;

// The measures of the font as cairo has it: the widest advance, so that
// even a font other than the one asked for never crosses the label edge.
fontmetrics measure(cairo_scaled_font_t* f) {
  cairo_font_extents_t e;
  cairo_scaled_font_extents(f, &e);
  return {e.max_x_advance, e.ascent, e.descent};
}

// Draws labels, page after page.
class sheetpen {
 public:
  sheetpen(cairo_t* to, const sheet& on, int first) : cr(to), s(on), slot(first - 1) {
    fontmetrics m = measure(labelfont(CAIRO_FONT_WEIGHT_NORMAL, 1).get());
    fontmetrics b = measure(labelfont(CAIRO_FONT_WEIGHT_BOLD, 1).get());
    m.advance = std::max(m.advance, b.advance);
    m.ascent = std::max(m.ascent, b.ascent);
    m.descent = std::max(m.descent, b.descent);
    fit = fitlabel(on, m);
    regular = labelfont(CAIRO_FONT_WEIGHT_NORMAL, fit.size);
    bold = labelfont(CAIRO_FONT_WEIGHT_BOLD, fit.size);
    big = labelfont(CAIRO_FONT_WEIGHT_BOLD, cover_scale * fit.size);
  }

  // Draws rec's label in the next free slot.
  void draw(const qsl* rec) {
    point c = take();
    auto parts = labparts(rec);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      line.clear();
      if (i == 0) addglyphs(line, labhead);
      addglyphs(line, parts[i]);
      if (line.empty()) continue;
      show(i == 0 ? bold.get() : regular.get(), c, i);
    }
  }

  // Draws the cover label of a bureau's bundle in the next free slot: the
  // country key in large type over the lines of the name and the figures.
  void cover(const bundle& b) {
    point c = take();
    put(big.get(), c, 2, b.key);
    put(regular.get(), c, 3, std::string_view(b.name).substr(0, text_cols));
    put(regular.get(), c, 4, cardsqsos(b.cards, b.qsos));
  }

  // Ends the last page that holds labels.
  void finish() {
    if (drawn) cairo_show_page(cr);
  }

 private:
  // The corner of the next free slot, a new page first when the sheet is
  // full.
  point take() {
    if (slot == s.per()) {
      cairo_show_page(cr);
      slot = 0;
    }
    drawn = true;
    return labelcorner(s, slot++);
  }

  // Shows line in font f on the baseline of text row i of the label at c.
  void show(cairo_scaled_font_t* f, point c, std::size_t i) {
    cairo_set_scaled_font(cr, f);
    cairo_move_to(cr, c.x + fit.x, c.y + fit.y + static_cast<double>(i) * fit.step);
    cairo_show_text(cr, line.c_str());
  }

  // Shows the glyphs of text's bytes on text row i of the label at c.
  void put(cairo_scaled_font_t* f, point c, std::size_t i, std::string_view text) {
    line.clear();
    addglyphs(line, text);
    if (!line.empty()) show(f, c, i);
  }

  cairo_t* cr;
  const sheet& s;
  int slot;
  fontptr regular, bold, big;
  labelfit fit{};
  std::string line;
  bool drawn = false;
};

// The bundles of the cover labels, taken in chain order as the walk
// meets the first call of each bureau group.
class coverlist {
 public:
  explicit coverlist(const bundles* b) : all(b) {}

  // The bundle whose cover label goes before rec; nullptr when none does
  // (no cover labels, a call of the group before, the "NO BUREAU!" group).
  const bundle* before(const qsl* rec) {
    if (!all || rec == sep || passed) return nullptr;
    std::string_view key(rec->cty, strnlen(rec->cty, sizeof rec->cty));
    if (at > 0 && all->bureaus[at - 1].key == key) return nullptr;
    while (at < all->bureaus.size())
      if (all->bureaus[at++].key == key) return &all->bureaus[at - 1];
    passed = true;
    return nullptr;
  }

 private:
  const bundles* all;
  std::size_t at = 0;
  bool passed = false;  // the walk is past the last bundle
};

// Draws every label of the walk, a cover label before each bureau group
// when covers are given; stops at the first failed write.
void drawall(const pdfdoc& doc, const sheet& s, int first, const bundles* covers) {
  sheetpen pen(doc.cr(), s, first);
  coverlist cl(covers);
  int n = 0;
  for (qsl* rec = labfirst(firstmsg); labgives(rec);) {
    if (const bundle* b = cl.before(rec)) pen.cover(*b);
    pen.draw(rec);
    if (doc.failed()) return;
    rec = labnext(rec, nextmsg);
    labprogress(++n);
  }
  pen.finish();
}

}  // namespace

std::string wtsheets(std::FILE* fp, const sheet& s, int first, const bundles* covers) {
  pdfdoc doc(fp, s.pw, s.ph);
  drawall(doc, s, first, covers);
  return doc.finish();
}
