#include "labrix/listing/listing.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "console/console.h"
#include "labrix/bureau/bureau.h"
#include "labrix/bureau/lookup.h"
#include "labrix/chain/route.h"
#include "labrix/datafile/datafile.h"
#include "labrix/listing/listrows.h"
#include "labrix/output/packing.h"
#include "labrix/output/qslsent.h"
#include "platform/text.h"
#include "toolkit/beep.h"
#include "toolkit/colours.h"
#include "toolkit/errexit.h"
#include "toolkit/keys.h"

namespace {

// The key row has room for 59 characters after the find field: TAB, which
// goes to the next bureau as Right does, is left to the manual.
constexpr const char* keyhint = "ENTER open  Del remove  F5 sent  F6 packing  ESC return";
constexpr int hint_col = find_col + find_len + 3;
constexpr char pointer = '\x10';  // the code page's right-pointing triangle
static_assert(find_len < sizeof qsl::call);

// What the screen shows: the row at its top, the highlighted row and the
// screen row it stands on (0 to list_rows - 1), and the call typed to find.
struct view {
  lrow top, sel;
  int at = 0;
  char find[find_len + 1] = "";
};

// ---- Drawing -------------------------------------------------------------

// Writes text at a column of a screen row in the colours fg on bg, cut
// at the right edge.
void putat(int col, int row, const std::string& text, int fg, int bg) {
  con_color(fg);
  con_back(bg);
  con_goto(col, row);
  con_puts(text.substr(0, static_cast<std::size_t>(con_cols - col + 1)).c_str());
}

// A text padded with blanks, or cut, to width columns.
std::string fit(const std::string& s, std::size_t width) {
  std::string out = s.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// The first label line that holds more than blanks, without its leading
// blanks.
std::string firstline(const qsl* r) {
  for (const char* q : {r->q1, r->q2, r->q3, r->q4}) {
    std::string s(q, strnlen(q, sizeof r->q1));
    std::size_t at = s.find_first_not_of(' ');
    if (at != std::string::npos) return s.substr(at);
  }
  return "";
}

// The figures of a heading: "37 labels   61 QSO lines".
std::string figures(const ctyfig& f) {
  char s[64];
  std::snprintf(s, sizeof s, "%7d label%s %8lld QSO line%s", f.labels, f.labels == 1 ? " " : "s", f.qsos,
                f.qsos == 1 ? " " : "s");
  return s;
}

// The columns of a label row and of the column headings, 80 columns.
std::string columns(const std::string& call, const std::string& line, const std::string& bureau) {
  return fit(" " + fit(call, 12) + " " + fit(line, 36) + " " + bureau, 80);
}

// The text of a row, 80 columns.
std::string rowtext(const lrow& r) {
  if (!r.head) return columns(r.rec->call, firstline(r.rec), fit(r.rec->cty, 7) + ctyname(r.rec->cty));
  std::string name = r.rec == sep ? "NO BUREAU!" : fit(r.rec->cty, 7) + ctyname(r.rec->cty);
  std::string figs = figures(r.rec == sep ? nobureau() : ctycount(r.rec->cty));
  return fit(" " + fit(name, 78 - figs.size()) + figs, 80);
}

// Draws a row of the list, highlighted or not: labels in the normal
// colours, headings in the entry colours, a highlight with the colours
// swapped and a pointer in its first column (in the monochrome colours a
// heading and a highlighted label look alike).
void drawrow(int row, const lrow& r, bool lit) {
  int fg = r.head ? sclr.et : sclr.tx;
  int bg = r.head ? sclr.eb : sclr.bk;
  if (lit) std::swap(fg, bg);
  std::string text = rowtext(r);
  if (lit) text[0] = pointer;
  putat(1, row, text, fg, bg);
}

// The title row: what the screen is, and the totals.
void drawtitle() {
  char totals[96];
  int ns = unsaved();
  std::snprintf(totals, sizeof totals, "%d label%s   %d bureau%s   ", totrec, totrec == 1 ? "" : "s", bureaus(),
                bureaus() == 1 ? "" : "s");
  std::string t = totals + (ns > 0 ? std::to_string(ns) + " not saved" : std::string("all saved"));
  putat(1, 1, fit(" LIST OF CALLS", static_cast<std::size_t>(79) - t.size()) + t, sclr.tx, sclr.bk);
  putat(1, 2, columns("CALL", "FIRST LINE OF THE LABEL", "BUREAU"), sclr.tx, sclr.bk);
}

// The key row with the find field, the cursor behind the call typed.
void drawkeys(const view& v) {
  putat(2, list_keyrow, "Find:", sclr.tx, sclr.bk);
  putat(find_col, list_keyrow, fit(v.find, find_len), sclr.it, sclr.ib);
  putat(hint_col, list_keyrow, keyhint, sclr.tx, sclr.bk);
  int x = find_col + static_cast<int>(std::strlen(v.find));
  con_cursor(list_keyrow - 1, (x > find_col + find_len - 1 ? find_col + find_len - 1 : x) - 1);
}

// Draws the whole screen.
void drawlist(const view& v) {
  con_window(1, 1, con_cols, con_rows);
  con_color(sclr.tx);
  con_back(sclr.bk);
  con_clear();
  drawtitle();
  if (!v.top) {
    putat(1, list_top + 1, fit(std::string(29, ' ') + "No calls are held.", 80), sclr.tx, sclr.bk);
  } else {
    lrow r = v.top;
    for (int i = 0; i < list_rows && r; ++i, r = nextrow(r)) drawrow(list_top + i, r, r == v.sel);
  }
  drawkeys(v);
  con_color(sclr.tx);
  con_back(sclr.bk);
}

// ---- Moving ----------------------------------------------------------------

// Puts the highlight on sel at screen row at where the rows above and
// below allow, the page kept full at the end of the list.
void place(view& v, lrow sel, int at) {
  v.sel = sel;
  if (!sel) {
    v.top = {};
    v.at = 0;
    return;
  }
  lrow top = sel;
  int k = 0;
  for (lrow p; k < at && (p = prevrow(top)); ++k) top = p;
  int below = 0;
  for (lrow r = sel; below < list_rows - 1 - k && (r = nextrow(r));) ++below;
  for (lrow p; below < list_rows - 1 - k && (p = prevrow(top)); ++k) top = p;
  v.top = top;
  v.at = k;
}

// Moves the highlight up to n rows on (back for n < 0), the screen row
// kept; false when it could not move at all.
bool step(view& v, int n) {
  lrow r = v.sel;
  int moved = 0;
  for (lrow s; moved < (n < 0 ? -n : n) && (s = n < 0 ? prevrow(r) : nextrow(r)); ++moved) r = s;
  if (moved == 0) return false;
  if (n == 1 || n == -1) {
    int at = v.at + n;
    if (at < 0 || at >= list_rows) {
      v.top = n < 0 ? r : nextrow(v.top);
      v.sel = r;
      return true;
    }
    v.sel = r;
    v.at = at;
    return true;
  }
  place(v, r, v.at);
  return true;
}

// Goes to a heading, when there is one.
bool jump(view& v, lrow to) {
  if (!to) return false;
  place(v, to, v.at);
  return true;
}

// The highlight on the label of the call typed, or the nearest label
// after it in the list, as the call would be sorted when typed in (with no
// manager named: under its own routing).
void findcall(view& v) {
  qsl probe{};
  std::memcpy(probe.call, v.find, std::strlen(v.find));  // at most find_len, within the call's field
  routing rt = routeof(&probe);
  putcty(probe.cty, sizeof probe.cty, rt.call, rt.direct);
  place(v, foundrow(chain_from(probe)), v.at);
}

// A character of a call: a letter (in upper case), a digit or a slash.
bool callchar(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/'; }

// Adds a character to the call typed, or takes the last one off; beeps
// when the field is full or empty.
void typed(view& v, int c) {
  std::size_t n = std::strlen(v.find);
  if (c == pckey::bksp) {
    if (n == 0) return beep();
    v.find[n - 1] = '\0';
    if (n > 1) findcall(v);
    return;
  }
  if (n == find_len) return beep();
  v.find[n] = static_cast<char>(upper(c));
  v.find[n + 1] = '\0';
  findcall(v);
}

// ---- Keys ------------------------------------------------------------------

// A key without a character code; false when it means nothing here.
bool movekey(view& v, int scan) {
  switch (scan) {
    case pckey::scan(pckey::down): return step(v, 1);
    case pckey::scan(pckey::up): return step(v, -1);
    case pckey::scan(pckey::pgdn): return step(v, list_rows);
    case pckey::scan(pckey::pgup): return step(v, -list_rows);
    case pckey::scan(pckey::home): place(v, firstrow(), 0); return true;
    case pckey::scan(pckey::end): place(v, lastrow(), list_rows - 1); return true;
    case pckey::scan(pckey::right): return jump(v, nextheading(v.sel));
    case pckey::scan(pckey::left): return jump(v, prevheading(v.sel));
    case pckey::scan(pckey::f1) + 4:  // F5: the batch marked as sent
      if (marksent(dropmarked)) place(v, firstrow(), 0);
      return true;
    case pckey::scan(pckey::del): {
      if (v.sel.head) return false;
      qsl* after = v.sel.rec->next;  // the label that takes its place, or the last one
      if (removelabel(v.sel.rec)) place(v, foundrow(after), v.at);
      return true;
    }
  }
  return false;
}

// Opens the highlighted label; a heading beeps.
bool openkey(view& v) {
  if (v.sel.head) return false;
  qsl* rec = v.sel.rec;
  if (editlabel(rec)) place(v, labelrow(rec), v.at);
  return true;
}

// Acts on one key; false for ESC.
bool listkey(view& v) {
  int c = con_key();
  if (c == pckey::esc) return false;
  bool known = true;
  if (c == 0) {
    int scan = con_key();
    v.find[0] = '\0';
    if (scan == pckey::scan(pckey::f1) + 5)
      packlist();
    else
      known = v.sel && movekey(v, scan);
  } else if (c == pckey::tab) {
    v.find[0] = '\0';
    known = v.sel && jump(v, nextheading(v.sel));
  } else if (c == pckey::enter) {
    v.find[0] = '\0';
    known = v.sel && openkey(v);
  } else if (v.sel && (callchar(c) || c == pckey::bksp)) {
    typed(v, c);
  } else {
    known = false;
  }
  if (!known) beep();
  return true;
}

}  // namespace

int listcalls() {
  view v;
  place(v, firstrow(), 0);
  do {
    drawlist(v);
  } while (listkey(v));
  con_window(1, 1, con_cols, con_rows);
  con_color(sclr.tx);
  con_back(sclr.bk);
  con_clear();
  return 0;
}
