// The label window of the list of calls, and the removal of a label.
#include <cstring>
#include <string>

#include "console/console.h"
#include "labrix/bureau/lookup.h"
#include "labrix/chain/route.h"
#include "labrix/datafile/datafile.h"
#include "labrix/datafile/journal.h"
#include "labrix/listing/listing.h"
#include "toolkit/colours.h"
#include "toolkit/editors.h"
#include "toolkit/errexit.h"
#include "toolkit/keys.h"
#include "toolkit/windows.h"

namespace {

// The window: screen columns and rows, and where its fields stand in it.
constexpr int win_l = 12, win_u = 7, win_r = 69, win_d = 17;
constexpr int text_col = 4;                   // the label's first column
constexpr int call_col = text_col + 22;       // behind "Confirming QSO with:  "
constexpr int call_row = 3;                   // the lines follow it
constexpr int hint_row = 9;
constexpr int ask_row = 10;
constexpr int nfields = 5;  // the call and four lines

// The texts being changed: the call and the four lines, each with room
// for its field.
struct labeltexts {
  char f[nfields][36];
};

// The width of field i.
int fieldlen(int i) { return i == 0 ? static_cast<int>(sizeof qsl::call) - 1 : static_cast<int>(sizeof qsl::q1) - 1; }

// The record's field i.
char* recfield(qsl* r, int i) {
  char* const f[nfields] = {r->call, r->q1, r->q2, r->q3, r->q4};
  return f[i];
}

// Copies a text into a record's field, every byte after it zero.
void setfield(char* field, std::size_t size, const char* text) {
  std::memset(field, 0, size);
  std::strncpy(field, text, size - 1);
}

// Moves the cursor to field i of the window.
void gofield(int i) { con_goto(i == 0 ? call_col : text_col, call_row + i); }

// Shows field i with its text in the field colours.
void drawfield(const labeltexts& t, int i) {
  con_color(sclr.it);
  con_back(sclr.ib);
  gofield(i);
  std::string s = t.f[i];
  s.resize(static_cast<std::size_t>(fieldlen(i)), ' ');
  con_puts(s.c_str());
}

// Opens the window with the label as it will print.
void drawwindow(const labeltexts& t) {
  define_w(1, win_l, win_u, win_r, win_d, sclr.et, sclr.eb);
  open_w(1);
  ctext_w(1, 1, "CHANGE THE LABEL");
  con_goto(text_col, call_row);
  con_puts("Confirming QSO with:  ");
  for (int i = 0; i < nfields; ++i) drawfield(t, i);
  con_color(sclr.et);
  con_back(sclr.eb);
  ctext_w(1, hint_row, "ENTER next line   Up/Down move   ESC leave unchanged");
}

// Edits the fields from the call on until the operator leaves the last
// line (true) or presses ESC (false).
bool editfields(labeltexts& t) {
  for (int i = 0; i < nfields;) {
    gofield(i);
    con_color(sclr.it);
    con_back(sclr.ib);
    int move = i == 0 ? ggline(t.f[i], fieldlen(i)) : ggtext(t.f[i], fieldlen(i));
    drawfield(t, i);
    if (move == mv_esc) return false;
    if (move == mv_right || move == mv_down)
      ++i;
    else if (i > 0)
      --i;
  }
  return true;
}

// True when the texts differ from the record's.
bool changed(const labeltexts& t, qsl* rec) {
  for (int i = 0; i < nfields; ++i)
    if (std::strcmp(t.f[i], recfield(rec, i)) != 0) return true;
  return false;
}

// Stores the record with the new texts at its sorted place, as a typed
// entry is stored, and journals the change.
void restore(qsl* rec, const labeltexts& t) {
  qsl was = *rec;
  unstore(rec);
  for (int i = 0; i < nfields; ++i) setfield(recfield(rec, i), i == 0 ? sizeof rec->call : sizeof rec->q1, t.f[i]);
  routing rt = routeof(rec);
  putcty(rec->cty, sizeof rec->cty, rt.call, rt.direct);
  store(rec);
  journal_change(&was, rec);
  dfchange(false);
}

}  // namespace

bool editlabel(qsl* rec) {
  if (rec->ck != qsl_mark) errexit("POINTER ERROR IN ROUTINE LISTCALLS");
  labeltexts t{};
  for (int i = 0; i < nfields; ++i) std::strncpy(t.f[i], recfield(rec, i), static_cast<std::size_t>(fieldlen(i)));
  drawwindow(t);
  bool store_it = false;
  if (editfields(t)) {
    con_color(sclr.et);
    con_back(sclr.eb);
    ctext_w(1, ask_row, "Store this label? (Y/N) ");
    store_it = dynansesc('Y') == 'Y';
  }
  close_w(1);
  if (!store_it || !changed(t, rec)) return false;
  restore(rec, t);
  return true;
}

bool removelabel(qsl* rec) {
  if (rec->ck != qsl_mark) errexit("POINTER ERROR IN ROUTINE LISTCALLS");
  define_w(1, 15, 11, 65, 13, sclr.et, sclr.eb);
  open_w(1);
  std::string ask = std::string("Remove the label of ") + rec->call + "? (Y/N) ";
  ctext_w(1, 2, ask.c_str());
  char ans = dynansesc('N');
  close_w(1);
  if (ans != 'Y') return false;
  unstore(rec);
  journal_drop(rec);
  freerec(rec);
  dfchange(true);
  return true;
}
