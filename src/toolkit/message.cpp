#include "toolkit/message.h"

#include <algorithm>

#include "console/console.h"
#include "toolkit/beep.h"
#include "toolkit/colours.h"
#include "toolkit/keys.h"
#include "toolkit/windows.h"

std::vector<std::string> wraptext(const std::string& text, int width) {
  std::vector<std::string> pieces;
  auto w = static_cast<std::size_t>(std::max(width, 1));
  std::size_t at = 0;
  while (text.size() - at > w) {
    std::size_t blank = text.rfind(' ', at + w);
    if (blank == std::string::npos || blank <= at) {
      pieces.push_back(text.substr(at, w));
      at += w;
    } else {
      pieces.push_back(text.substr(at, blank - at));
      at = blank + 1;
    }
  }
  if (at < text.size()) pieces.push_back(text.substr(at));
  return pieces;
}

std::string visible(const std::string& text) {
  std::string out;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      out += '^';
      out += static_cast<char>(u ^ 0x40);
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// A row as drawn: where its piece starts (0 centred) and the piece.
struct drawn {
  int col;
  std::string text;
};

// The width a row's text has from its column to the window's right edge.
int room(const msgrow& row, int width) { return row.col > 0 ? width - row.col + 1 : width; }

// Ends the last piece of a text that had to stop short in "...".
void markcut(std::string& piece, int width) {
  auto w = static_cast<std::size_t>(width);
  if (piece.size() + 3 > w) piece.resize(w > 3 ? w - 3 : 0);
  piece += "...";
}

// Every row of the window in order; a text wider than its room takes as
// many rows as its pieces, as far as the screen's height allows.
std::vector<drawn> layout(const std::vector<msgrow>& rows, int width, int height) {
  std::vector<std::vector<std::string>> pieces;
  int total = height;
  for (const msgrow& row : rows) {
    pieces.push_back(wraptext(visible(row.text), room(row, width)));
    total += std::max<int>(static_cast<int>(pieces.back().size()), 1) - 1;
  }
  for (int excess = total - con_rows; excess > 0;) {
    auto most = std::max_element(pieces.begin(), pieces.end(),
                                 [](const auto& a, const auto& b) { return a.size() < b.size(); });
    int drop = std::min<int>(excess, static_cast<int>(most->size()) - 1);
    most->resize(most->size() - static_cast<std::size_t>(drop));
    markcut(most->back(), room(rows[static_cast<std::size_t>(most - pieces.begin())], width));
    excess -= drop;
  }
  std::vector<drawn> out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (pieces[i].empty()) out.push_back({0, ""});
    for (std::string& p : pieces[i]) out.push_back({rows[i].col, std::move(p)});
  }
  return out;
}

// Writes a row's piece: centred, or from its column.
void putrow(int n, int row, const drawn& d) {
  if (d.text.empty()) return;
  if (d.col <= 0) {
    ctext_w(n, row, d.text.c_str());
    return;
  }
  con_goto(d.col, row);
  con_puts(d.text.c_str());
}

}  // namespace

void message_w(int n, const std::vector<msgrow>& rows, bool bell) {
  windstr& w = windx[n];
  const windstr defined = w;
  int width = w.r - w.l + 1;
  int height = w.d - w.u + 1;
  std::vector<drawn> lines = layout(rows, width, height);
  int extra = std::max<int>(static_cast<int>(lines.size()) - static_cast<int>(rows.size()), 0);
  w.d += extra;
  if (w.d > con_rows) {
    w.u = std::max(1, w.u - (w.d - con_rows));
    w.d = con_rows;
  }
  open_w(n);
  if (bell) beep();
  for (std::size_t i = 0; i < lines.size(); ++i) putrow(n, static_cast<int>(i) + 1, lines[i]);
  anykey();
  close_w(n);
  if (extra == 0) return;
  w.l = defined.l, w.u = defined.u, w.r = defined.r, w.d = defined.d;
  w.saved = false;  // the cells saved were those under the taller window
}

void alert_w(int l, int u, int r, int d, const std::vector<msgrow>& rows, bool bell) {
  define_w(1, l, u, r, d, sclr.et, sclr.eb);
  message_w(1, rows, bell);
}

void nomemory() {
  alert_w(10, 11, 70, 13, {"Insufficient memory for this many calls!", "", "Press any key to continue."});
}
