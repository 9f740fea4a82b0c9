#include "console/svg.h"

#include <array>
#include <cstdio>

#include "console/cp437.h"

namespace {

// The sixteen PC text colours as a VGA shows them.
constexpr const char* pccolours[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

constexpr int baseline = 15;  // from the top of a cell
// DejaVu Sans Mono's glyphs are 0.602 em wide: at this size one fills a
// 10-pixel cell, in viewers that ignore textLength as well.
constexpr const char* fontsize = "16.6";
constexpr const char* fonts = "DejaVu Sans Mono, Liberation Mono, Consolas, Courier New, monospace";

unsigned char chr(const screen& s, int col, int row) {
  return static_cast<unsigned char>(s.cells[row * con_cols + col] & 0xff);
}

int fgof(const screen& s, int col, int row) { return (s.cells[row * con_cols + col] >> 8) & 0x0f; }
int bgof(const screen& s, int col, int row) { return (s.cells[row * con_cols + col] >> 12) & 0x07; }

// A cell that shows nothing but its background.
bool blank(unsigned char c) { return c == 0 || c == ' ' || c == 0xff; }

// Appends a character as UTF-8, escaped for XML text.
void pututf8(std::string& out, char32_t u) {
  switch (u) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    default: put_utf8(out, u);
  }
}

// Appends a text escaped for XML (a title; bytes taken as they are, except
// the control codes, which XML does not allow).
void putescaped(std::string& out, const std::string& text) {
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && u != '\t') continue;
    if (c == '"')
      out += "&quot;";
    else if (u < 0x80)
      pututf8(out, u);
    else
      out += c;
  }
}

// Formats into a small buffer and appends it.
template <class... A>
void putf(std::string& out, const char* fmt, A... args) {
  char buf[160];
  int n = std::snprintf(buf, sizeof buf, fmt, args...);
  if (n > 0) out.append(buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1);
}

// The background colour most cells have: painted once, under everything.
int commonback(const screen& s) {
  std::array<int, 8> count{};
  for (int row = 0; row < con_rows; ++row)
    for (int col = 0; col < con_cols; ++col) ++count[static_cast<std::size_t>(bgof(s, col, row))];
  int best = 0;
  for (int bg = 1; bg < 8; ++bg)
    if (count[static_cast<std::size_t>(bg)] > count[static_cast<std::size_t>(best)]) best = bg;
  return best;
}

// One rectangle per run of cells in a row whose background differs from
// the common one.
void putbacks(std::string& out, const screen& s, int common) {
  for (int row = 0; row < con_rows; ++row) {
    for (int col = 0; col < con_cols;) {
      int bg = bgof(s, col, row);
      int end = col + 1;
      while (end < con_cols && bgof(s, end, row) == bg) ++end;
      if (bg != common)
        putf(out, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", col * svg_cellw,
             row * svg_cellh, (end - col) * svg_cellw, svg_cellh, pccolours[bg]);
      col = end;
    }
  }
}

// The end of a run of glyphs in one foreground colour from col: a single
// blank between glyphs of that colour belongs to the run (the words of a
// sentence), a wider gap starts a new run (the columns of a form), so that
// a font a little off the cell width never drifts far.
int runend(const screen& s, int row, int col) {
  int fg = fgof(s, col, row);
  int end = col + 1;
  while (end < con_cols) {
    if (!blank(chr(s, end, row)) && fgof(s, end, row) == fg) {
      ++end;
    } else if (end + 1 < con_cols && blank(chr(s, end, row)) && !blank(chr(s, end + 1, row)) &&
               fgof(s, end + 1, row) == fg) {
      end += 2;
    } else {
      break;
    }
  }
  return end;
}

// One text element for a run of cells; textLength holds the run to its
// cells whatever the font's own width.
void puttext(std::string& out, const screen& s, int row, int col, int end) {
  putf(out, "<text x=\"%d\" y=\"%d\" fill=\"%s\"", col * svg_cellw, row * svg_cellh + baseline,
       pccolours[fgof(s, col, row)]);
  if (end - col > 1) putf(out, " textLength=\"%d\"", (end - col) * svg_cellw);
  out += '>';
  for (int c = col; c < end; ++c) pututf8(out, cp437_glyph(chr(s, c, row)));
  out += "</text>\n";
}

// The characters of every row, runs of one foreground colour merged.
void puttexts(std::string& out, const screen& s) {
  for (int row = 0; row < con_rows; ++row) {
    for (int col = 0; col < con_cols;) {
      if (blank(chr(s, col, row))) {
        ++col;
        continue;
      }
      int end = runend(s, row, col);
      puttext(out, s, row, col, end);
      col = end;
    }
  }
}

// The hardware cursor as an underline in its cell's foreground colour.
void putcursor(std::string& out, const screen& s) {
  if (s.curhidden || s.curx < 1 || s.curx > con_cols || s.cury < 1 || s.cury > con_rows) return;
  int col = s.curx - 1, row = s.cury - 1;
  int fg = fgof(s, col, row);
  if ((fg & 0x07) == bgof(s, col, row)) fg = fg == 15 ? 0 : 15;
  putf(out, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"3\" fill=\"%s\"/>\n", col * svg_cellw,
       row * svg_cellh + svg_cellh - 4, svg_cellw, pccolours[fg]);
}

}  // namespace

const char* svg_colour(int pc) { return pccolours[pc & 0x0f]; }

std::string svg_screen(const screen& s, const svg_opts& opts) {
  const int w = con_cols * svg_cellw, h = con_rows * svg_cellh;
  std::string out;
  out.reserve(16384);
  putf(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n", w, h, w,
       h);
  if (!opts.title.empty()) {
    out += "<title>";
    putescaped(out, opts.title);
    out += "</title>\n";
  }
  int common = commonback(s);
  putf(out, "<rect width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", w, h, pccolours[common]);
  putbacks(out, s, common);
  putf(out, "<g font-family=\"%s\" font-size=\"%s\" xml:space=\"preserve\" style=\"white-space:pre\">\n", fonts,
       fontsize);
  puttexts(out, s);
  out += "</g>\n";
  if (opts.cursor) putcursor(out, s);
  out += "</svg>\n";
  return out;
}

std::string con_svg(const svg_opts& opts) { return svg_screen(con_screen(), opts); }
