// The ADIF import as the operator meets it: which QSOs to take, the
// comment of their labels, the reading window and the figures after it.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "console/console.h"
#include "labrix/chain/walk.h"
#include "labrix/datafile/datafile.h"
#include "labrix/datafile/history.h"
#include "labrix/import/adif.h"
#include "labrix/import/readers.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "platform/text.h"
#include "toolkit/beep.h"
#include "toolkit/colours.h"
#include "toolkit/editors.h"
#include "toolkit/keys.h"
#include "toolkit/message.h"
#include "toolkit/windows.h"

namespace {

constexpr const char* errname = "POINTER ERROR in routine RDADIF!\n";
constexpr int comment_len = 32;

// The question window under the file name, in the entry colours.
void askwindow() {
  define_w(1, 13, 17, 67, 20, sclr.et, sclr.eb);
  open_w(1);
}

// Asks which QSOs to take: 'A' all, 'Q' those whose card is queued or
// requested (ENTER takes A); mv_esc after ESC.  Other keys beep.
int askwhich() {
  askwindow();
  ctext_w(1, 1, "A = all QSOs in the file");
  ctext_w(1, 2, "Q = only QSOs whose QSL is queued or requested");
  ctext_w(1, 4, "Which QSOs shall be imported? (A/Q): ");
  for (;;) {
    int c = upper(ascarw());
    if (c == mv_enter) c = 'A';
    if (c == 'A' || c == 'Q' || c == mv_esc) {
      close_w(1);
      return c;
    }
    beep();
  }
}

// Lets the operator type the comment of this import's labels into
// comment (room for 33), as the entry form's comment field; false after
// ESC.
bool askcomment(char* comment) {
  askwindow();
  ctext_w(1, 1, "Comment for the labels of this import:");
  ctext_w(1, 4, "<ENTER> for none");
  int col = (55 - comment_len) / 2 + 1;
  int result = 0;
  while (result != mv_right && result != mv_esc) {
    con_color(sclr.it);
    con_back(sclr.ib);
    con_goto(col, 2);
    con_printf("%-*s", comment_len, comment);
    con_goto(col, 2);
    result = ggline(comment, comment_len);
  }
  close_w(1);
  return result == mv_right;
}

// The QSO lines of every label in the chain.
void chainlines(qsoindex& seen) {
  for (qsl* r = labfirst(errname); labgives(r); r = labnext(r, errname)) {
    if (r == sep) continue;
    for (const char* line : {r->q1, r->q2, r->q3, r->q4}) seen.add(r->call, line);
  }
  seen.ready();
}

// One row of the figures: its text and count, from column 3.
msgrow figrow(const char* text, int count) {
  char row[64];
  std::snprintf(row, sizeof row, "%-38s%8d", text, count);
  return {row, 3};
}

// Shows what the import read and made, and waits for a key; the bell
// when QSOs were refused or cut, or a QSL_VIA was not understood.
void figures(const adiftally& t) {
  define_w(1, 16, 3, 65, 22, sclr.it, sclr.ib);
  message_w(1,
            {"ADIF IMPORT", "", figrow("QSOs read:", t.read), figrow("Labels made:", t.labels),
             figrow("QSOs left out by the choice:", t.skipped), figrow("  electronic only:", t.electronic),
             figrow("QSOs already on a label:", t.there), figrow("QSOs already marked as sent:", t.sent),
             figrow("QSOs refused:", t.refusals()),
             figrow("  without a call:", t.refused[rf_nocall]),
             figrow("  call longer than 11 characters:", t.refused[rf_longcall]),
             figrow("  date or time missing or wrong:", t.refused[rf_when]),
             figrow("  a date not in the calendar:", t.refused[rf_impossible]),
             figrow("  no band or no mode:", t.refused[rf_nobandmode]),
             figrow("  a broken tag or length:", t.refused[rf_tag]),
             figrow("  cut short by the end of the file:", t.refused[rf_eof]),
             figrow("QSOs with a value cut to its column:", t.cut), figrow("QSL via not understood:", t.unclear), "",
             "Press any key to continue."},
            t.refusals() > 0 || t.cut > 0 || t.unclear > 0);
}

// Tells that the file turned out to be ADX (its XML start came after
// other text, so the name's check did not see it).
void adxfound() {
  alert_w(
      15, 11, 65, 13,
      {"File is an ADX (XML) file!", "Export the log as ADIF (.adi) and import that.", "Press any key to continue."});
}

// Reads the history of the QSOs marked as sent into sent; a history that
// cannot be read is reported, and the import goes on without it.
void sentqsos(sentset& sent) {
  std::optional<std::string> path = history_path(datname);
  int err = 0;
  history_state st = path ? history_read(*path, sent, err) : history_state::none;
  if (st == history_state::foreign || st == history_state::unreadable)
    alert_w(10, 10, 70, 14,
            {"The history of QSOs sent cannot be read!",
             st == history_state::foreign ? std::string("It is not LABRIX's history; left alone.") : std::strerror(err),
             "QSOs sent before may be imported again.", "", "Press any key to continue."});
}

}  // namespace

bool adxfile(const char* ifile) {
  std::FILE* f = open_file(ifile, "rb");
  if (!f) return false;
  char start[512];
  std::size_t n = std::fread(start, 1, sizeof start, f);
  std::fclose(f);
  return isadx(std::string_view(start, n));
}

int rdadif(const char* ifile) {
  adifopts opt;
  int which = askwhich();
  if (which == mv_esc) return 0;
  opt.queued = which == 'Q';
  char comment[comment_len + 1] = "";
  if (!askcomment(comment)) return 0;
  opt.comment = comment;
  qsoindex seen;
  chainlines(seen);
  opt.seen = &seen;
  sentset sent;
  sentqsos(sent);
  opt.sent = &sent;
  opt.thisyear = utc_now().year;
  adiftally t;
  bool ran = false;
  int rc = readframe(ifile, "Reading ADIF file.", errname, [&](std::FILE* f, impsink& out) {
    ran = true;
    bytesrc in(f);
    rdadif_bytes(in, out, opt, t);
    if (in.stopped()) stopcheck();
    return readend{in.error(), 0};
  });
  if (ran && t.adx)
    adxfound();
  else if (ran)
    figures(t);
  return rc;
}
