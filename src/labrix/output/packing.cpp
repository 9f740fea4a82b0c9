#include "labrix/output/packing.h"

#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "labrix/output/labels.h"
#include "labrix/output/pdf.h"
#include "labrix/output/pdfkit.h"
#include "platform/paper.h"
#include "toolkit/beep.h"
#include "toolkit/keys.h"
#include "toolkit/message.h"
#include "toolkit/windows.h"

namespace {

constexpr int key_cols = 6;    // a country key
constexpr int name_cols = 34;  // a country's name, cut to fit

// A line of the list: a key and a name, then the cards and QSOs.
std::string packrow(const std::string& key, const std::string& name, const std::string& cards,
                    const std::string& qsos) {
  char buf[pack_width + 1];
  std::snprintf(buf, sizeof buf, "%-*.*s  %-*.*s%7.7s  %7.7s", key_cols, key_cols, key.c_str(), name_cols, name_cols,
                name.c_str(), cards.c_str(), qsos.c_str());
  return buf;
}

// A line of figures under the rows: its words over the key and name.
std::string sumrow(const std::string& words, long cards, long qsos) {
  char buf[pack_width + 1];
  std::snprintf(buf, sizeof buf, "%-*.*s%7ld  %7ld", key_cols + 2 + name_cols, key_cols + 2 + name_cols, words.c_str(),
                cards, qsos);
  return buf;
}

// The page: its size, the margin and the type.
constexpr double margin = 20 * 72 / 25.4;
constexpr double title_size = 16;
constexpr double text_size = 11;
constexpr double text_step = 1.4 * text_size;

// Draws the lines page after page, the title and the headings on every
// page, the totals and the cards without a bureau together at the end.
class packpen {
 public:
  packpen(cairo_t* to, double ph, const packlines& l)
      : cr(to),
        lines(l),
        title(labelfont(CAIRO_FONT_WEIGHT_BOLD, title_size)),
        bold(labelfont(CAIRO_FONT_WEIGHT_BOLD, text_size)),
        regular(labelfont(CAIRO_FONT_WEIGHT_NORMAL, text_size)) {
    // Below the title and the headings: the rows a page takes.
    per = std::max(1, static_cast<int>((ph - 2 * margin - 2 * title_size - 2 * text_step) / text_step));
    std::size_t tail = 3;  // a blank line, the totals, a blank line: with the last line
    std::size_t all = lines.rows.size() + tail + 1;
    pages = static_cast<int>((all + static_cast<std::size_t>(per) - 1) / static_cast<std::size_t>(per));
  }

  void drawall() {
    std::size_t row = 0;
    for (int page = 1; page <= pages; ++page) {
      top(page);
      int at = 0;
      for (; at < per && row < lines.rows.size(); ++at) show(regular.get(), at, lines.rows[row++]);
      if (page == pages) {
        show(bold.get(), at + 1, lines.total);
        show(regular.get(), at + 3, lines.loose);
      }
      cairo_show_page(cr);
    }
  }

 private:
  // The title, the page count of a list of several pages, the headings.
  void top(int page) {
    std::string t = "LABRIX PACKING LIST";
    if (pages > 1) t += "  (page " + std::to_string(page) + " of " + std::to_string(pages) + ")";
    put(title.get(), margin, margin + title_size, t);
    put(bold.get(), margin, margin + 2 * title_size + text_step, lines.heading);
  }
  // A line in row at (from 0) under the headings.
  void show(cairo_scaled_font_t* f, int at, const std::string& text) {
    put(f, margin, margin + 2 * title_size + text_step * (2 + at), text);
  }
  void put(cairo_scaled_font_t* f, double x, double y, std::string_view text) {
    line.clear();
    addglyphs(line, text);
    cairo_set_scaled_font(cr, f);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, line.c_str());
  }

  cairo_t* cr;
  const packlines& lines;
  fontptr title, bold, regular;
  int per = 1, pages = 1;
  std::string line;
};

// The screen's rows: the title rows, the headings, the list and the sums.
constexpr int list_top = 6;    // the first row of the list
constexpr int list_rows = 14;  // rows of the list on the screen
constexpr int list_col = (con_cols - pack_width) / 2 + 1;

// Shows the rows of the list from row first on.
void showrows(const packlines& l, std::size_t first) {
  for (int i = 0; i < list_rows; ++i) {
    std::size_t r = first + static_cast<std::size_t>(i);
    con_goto(list_col, list_top + i);
    con_printf("%-*s", pack_width, r < l.rows.size() ? l.rows[r].c_str() : "");
  }
}

// The screen of the packing list, until ESC or ENTER; the arrows, PgUp,
// PgDn, Home and End move through a list longer than the screen, and beep
// where they move nothing.
void packscreen(const packlines& l, const char* name) {
  clrmain_w();
  ctext(2, "PACKING LIST");
  ctext(3, ("Written to " + std::string(name)).c_str());
  con_goto(list_col, 5);
  con_printf("%s", l.heading.c_str());
  con_goto(list_col, 21);
  con_printf("%s", l.total.c_str());
  con_goto(list_col, 22);
  con_printf("%s", l.loose.c_str());
  bool more = l.rows.size() > list_rows;
  ctext(24, more ? "Press <PgUp>, <PgDn> or the arrows for more rows, <ESC> to return." : "Press <ESC> to return.");
  std::size_t last = more ? l.rows.size() - list_rows : 0;
  std::size_t first = 0;
  for (;;) {
    showrows(l, first);
    hide_cur();
    int c = con_key();
    if (c == pckey::esc || c == pckey::enter) return;
    std::size_t to = first;
    if (c == 0) {
      int s = con_key();
      if (s == pckey::scan(pckey::up)) to = first > 0 ? first - 1 : 0;
      if (s == pckey::scan(pckey::down)) to = std::min(first + 1, last);
      if (s == pckey::scan(pckey::pgup)) to = first > list_rows ? first - list_rows : 0;
      if (s == pckey::scan(pckey::pgdn)) to = std::min(first + list_rows, last);
      if (s == pckey::scan(pckey::home)) to = 0;
      if (s == pckey::scan(pckey::end)) to = last;
    }
    if (to == first) beep();
    first = to;
  }
}

// Tells that there is nothing to pack.
void nothingwin() {
  alert_w(15, 8, 65, 14,
          {"PACKING LIST", "", "There are no calls, so there is nothing to pack.", "", "Press any key to continue."});
}

}  // namespace

packlines packtext(const bundles& b) {
  packlines l;
  l.heading = packrow("Key", "Country", "Cards", "QSOs");
  for (const bundle& x : b.bureaus)
    l.rows.push_back(packrow(x.key, x.name, std::to_string(x.cards), std::to_string(x.qsos)));
  std::size_t n = b.bureaus.size();
  l.total = sumrow("Total, " + std::to_string(n) + (n == 1 ? " bureau" : " bureaus"), b.cards(), b.qsos());
  l.loose = sumrow("Cards without a bureau (NO BUREAU!)", b.loose, b.looseqsos);
  return l;
}

std::string wtpacking(std::FILE* fp, const bundles& b, bool letter) {
  double pw = letter ? letter_w : a4_w;
  double ph = letter ? letter_h : a4_h;
  pdfdoc doc(fp, pw, ph);
  packlines l = packtext(b);
  packpen(doc.cr(), ph, l).drawall();
  return doc.finish();
}

int packlist() {
  bundles b = chainbundles();
  if (b.nocalls()) {
    nothingwin();
    return 0;
  }
  char name[outname_len + 1];
  std::snprintf(name, sizeof name, "%s", packing_default);
  if (!lstname(name, "Enter name of packing list PDF file (<ENTER> for PACKING.PDF).")) return 0;
  clrmain_w();
  bool letter = letterpaper();
  if (!putpdf(name, "Now writing the packing list", [&](std::FILE* fp) { return wtpacking(fp, b, letter); })) return 0;
  packscreen(packtext(b), name);
  return 0;
}
