/*
 * Draws full-screen menus and turns keys into choices. menuloop calls menuctl, which redraws
 * through prmen after each arrow key and returns an index or a key code. menuitem maps either one
 * to an item.
 */
#include "toolkit/menus.h"

#include "console/console.h"
#include "platform/text.h"
#include "toolkit/colours.h"
#include "toolkit/keys.h"

namespace {

// Makes the normal text colours current.
void normal_colours() {
  con_color(sclr.tx);
  con_back(sclr.bk);
}

// Writes one menu line at its place.
void putline(const mform& m) {
  con_goto(m.x, m.y);
  con_puts(m.prompt);
}

}  // namespace

int menuitem(int opt, const mform* mptr, int act) {
  // Indexes win over keys: with 5 items, 2 is the third item, while 'A' (65) goes on to the key
  // search.
  if (opt >= 0 && opt < act) return opt;
  if (opt <= 0 || opt > 255) return -1;
  for (int i = 0; i < act; ++i)
    if (mptr[i].key == opt) return i;
  return -1;
}

void prmen(const mform* menptr, int totnum, int active, int sel) {
  con_clear();
  for (int i = 0; i < active; ++i) {
    if (i == sel) {
      con_color(sclr.bk);
      con_back(sclr.tx);
    }
    putline(menptr[i]);
    // Ends the highlight, so that the lines after item sel come out in normal colours.
    normal_colours();
  }
  for (int i = active; i < totnum; ++i) putline(menptr[i]);
}

int menuctl(const mform* mptr, int inum, int act, void (*more)()) {
  normal_colours();
  con_clear();
  int sel = 0;
  for (;;) {
    prmen(mptr, inum, act, sel);
    if (more) more();
    hide_cur();
    int c = ctasar();
    if (c == mv_right || c == mv_down)
      sel = sel + 1 < act ? sel + 1 : 0;
    else if (c == mv_left || c == mv_up)
      sel = sel > 0 ? sel - 1 : act - 1;
    else if (c == mv_enter)
      return sel;
    else
      return c;
  }
}

void menuloop(const mform* mptr, int inum, int act, bool (*choose)(int opt)) {
  con_clear();
  normal_colours();
  for (;;) {
    int opt = menuctl(mptr, inum, act);
    con_clear();
    // ESC is handed to choose too, so only its false result ends the loop.
    if (!choose(upper(opt))) return;
  }
}
