#include "labrix/entry/entry.h"

#include <cstring>
#include <string>

#include "console/console.h"
#include "labrix/bureau/lookup.h"
#include "labrix/chain/chain.h"
#include "labrix/chain/qsoline.h"
#include "labrix/chain/route.h"
#include "labrix/datafile/journal.h"
#include "platform/text.h"
#include "toolkit/colours.h"
#include "toolkit/editors.h"
#include "toolkit/errexit.h"
#include "toolkit/message.h"
#include "toolkit/windows.h"

char eqso[nflds][33];

const formprompt entform[nprompts] = {
    {21, 5, "CALL: "},
    {19, 8, "DAY MTH  YR  UTC    MHz   MODE    RST"},
    {12, 10, "QSO 1: "},
    {12, 12, "QSO 2: "},
    {12, 14, "QSO 3: "},
    {10, 16, "COMMENT: "},
    {24, 20, "OK? (Y/N): "},
    {10, 23, "Use <ENTER>, <TAB>, and arrow keys to move between fields."},
    {30, 24, "Press <ESC> to exit."},
};

// The fields: position, length, template and the neighbours that the
// editor's results 1 (ENTER, TAB, Right), 2 (Down), 3 (Shift-TAB, Left)
// and 4 (Up) lead to.
const formdata qentdat[nflds] = {
    {27, 5, 11, "            ", {1, 1, 23, 23}},
    {19, 10, 2, "  ", {2, 8, 0, 0}},
    {23, 10, 3, "   ", {3, 9, 1, 1}},
    {28, 10, 2, "  ", {4, 10, 2, 2}},
    {32, 10, 4, "    ", {5, 11, 3, 3}},
    {39, 10, 3, "   ", {6, 12, 4, 4}},
    {45, 10, 4, "    ", {7, 13, 5, 5}},
    {53, 10, 3, "   ", {8, 14, 6, 6}},
    {19, 12, 2, "  ", {9, 15, 7, 1}},
    {23, 12, 3, "   ", {10, 16, 8, 2}},
    {28, 12, 2, "  ", {11, 17, 9, 3}},
    {32, 12, 4, "    ", {12, 18, 10, 4}},
    {39, 12, 3, "   ", {13, 19, 11, 5}},
    {45, 12, 4, "    ", {14, 20, 12, 6}},
    {53, 12, 3, "   ", {15, 21, 13, 7}},
    {19, 14, 2, "  ", {16, 22, 14, 8}},
    {23, 14, 3, "   ", {17, 22, 15, 9}},
    {28, 14, 2, "  ", {18, 22, 16, 10}},
    {32, 14, 4, "    ", {19, 22, 17, 11}},
    {39, 14, 3, "   ", {20, 22, 18, 12}},
    {45, 14, 4, "    ", {21, 22, 19, 13}},
    {53, 14, 3, "   ", {22, 22, 20, 14}},
    {19, 16, 32, "                                ", {23, 23, 21, 15}},
    {35, 20, 1, "Y", {0, 0, 22, 22}},
};

namespace {

// Writes the prompts in the normal colours on a cleared screen.
void drawform() {
  con_window(1, 1, con_cols, con_rows);
  con_color(sclr.tx);
  con_back(sclr.bk);
  con_clear();
  for (const formprompt& p : entform) {
    con_goto(p.x, p.y);
    con_puts(p.pstr);
  }
}

// Writes a field's template and then its buffer.
void drawfld(int fld) {
  const formdata& f = qentdat[fld];
  con_goto(f.x, f.y);
  con_puts(f.dflt);
  con_goto(f.x, f.y);
  con_puts(eqso[fld]);
}

// Edits one field and shows it again; returns the editor's result.
int editfld(int fld) {
  const formdata& f = qentdat[fld];
  con_goto(f.x, f.y);
  int result = ggline(eqso[fld], f.len);
  drawfld(fld);
  return result;
}

// Fills a record from the form: call, QSO rows 3, 1, 2, the centred
// comment and the country key of its routing (a comment "via CALL" names
// the manager).
void fillqso(qsl* rec) {
  copytext(rec->call, sizeof rec->call, eqso[fld_call]);
  xferqso(rec->q2, 1);
  xferqso(rec->q3, 2);
  xferqso(rec->q1, 3);
  char centred[sizeof eqso[fld_comment] + 33];
  centstr(33, centred, eqso[fld_comment]);
  copytext(rec->q4, sizeof rec->q4, centred);
  routing rt = routeof(rec);
  putcty(rec->cty, sizeof rec->cty, rt.call, rt.direct);
}

// Stores the confirmed QSO and clears the form for the next call.
void storeq(qsl* rec) {
  if (rec->ck != qsl_mark) errexit("ERROR ALLOCATING MEMORY IN ROUTINE ENTERQ");
  fillqso(rec);
  store(rec);
  journal_add(rec);
  initflds();
}

// Tells the operator that no more calls fit, then clears the screen.
void nomoreroom() {
  alert_w(15, 11, 75, 16,
          {"Insufficient memory for any more calls!",
           "",
           {"Return to the main menu and save current QSL information", 2},
           {"or print out labels. Refer to the USER'S MANUAL for", 2},
           {"more information.", 2},
           "Press any key to continue."},
          false);
  con_clear();
}

// Leaves the form on a screen cleared in the normal colours.
void leaveform() {
  con_color(sclr.tx);
  con_back(sclr.bk);
  con_clear();
}

// True when the step in the OK field confirms the QSO.
bool confirmed(int fld, int result) { return fld == fld_ok && eqso[fld_ok][0] == 'Y' && result == mv_right; }

}  // namespace

int enterq() {
  drawform();
  con_color(sclr.it);
  con_back(sclr.ib);
  eqso[fld_comment][0] = '\0';
  initflds();
  int fld = fld_call;
  for (;;) {
    qsl* rec = newrec(4);
    if (!rec) {
      nomoreroom();
      return 0;
    }
    int result = editfld(fld);
    if (confirmed(fld, result))
      storeq(rec);
    else
      freerec(rec);
    if (result == mv_esc) {
      leaveform();
      return 0;
    }
    if (result >= mv_right && result <= mv_up) fld = qentdat[fld].next[result - mv_right];
  }
}

void initflds() {
  for (int i = 0; i < nflds; ++i) {
    con_goto(qentdat[i].x, qentdat[i].y);
    con_puts(qentdat[i].dflt);
  }
  for (int i = 0; i < fld_comment; ++i) eqso[i][0] = '\0';
  std::strcpy(eqso[fld_ok], "Y");
  con_goto(qentdat[fld_comment].x, qentdat[fld_comment].y);
  con_puts(eqso[fld_comment]);
}

void xferqso(char* qsoptr, int fld) {
  if (fld < 1 || fld > 3 || eqso[7 * fld - 6][0] == '\0') {
    copytext(qsoptr, 36, " ");
    return;
  }
  const char* row[7];
  for (int i = 0; i < 7; ++i) row[i] = eqso[7 * fld - 6 + i];
  buildqso(qsoptr, row);
}
