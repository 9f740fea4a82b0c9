// The mark-as-sent dialogue: which labels, the ADIF file, the writing,
// the figures and the question whether the marked labels go.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "labrix/chain/walk.h"
#include "labrix/datafile/datafile.h"
#include "labrix/datafile/history.h"
#include "labrix/datafile/journal.h"
#include "labrix/output/labels.h"
#include "labrix/output/qslsent.h"
#include "platform/files.h"
#include "platform/text.h"
#include "toolkit/beep.h"
#include "toolkit/colours.h"
#include "toolkit/editors.h"
#include "toolkit/keys.h"
#include "toolkit/message.h"
#include "toolkit/windows.h"

std::string sentname(const char* dname) {
  std::size_t dir = 0;
  for (std::size_t i = 0; dname[i]; ++i)
    if (dname[i] == '/' || dname[i] == '\\' || dname[i] == ':') dir = i + 1;
  return std::string(dname, dir) + "QSLSENT.ADI";
}

namespace {

constexpr const char* walkmsg = "POINTER ERROR IN ROUTINE MARKSENT";
// Bytes of records gathered before they go to the file.
constexpr std::size_t write_at = std::size_t{1} << 16;

// The question window, in the entry colours.
void askwindow() {
  define_w(1, 13, 10, 67, 14, sclr.et, sclr.eb);
  open_w(1);
}

// Asks which labels were sent: 'B' those through a bureau, 'A' all (ENTER
// takes B); mv_esc after ESC.  Other keys beep.
int askwhich() {
  askwindow();
  ctext_w(1, 1, "B = the labels that go through a bureau");
  ctext_w(1, 2, "A = all labels, those without a bureau too");
  ctext_w(1, 4, "Which labels shall be marked as sent? (B/A): ");
  for (;;) {
    int c = upper(ascarw());
    if (c == mv_enter) c = 'B';
    if (c == 'A' || c == 'B' || c == mv_esc) {
      close_w(1);
      return c;
    }
    beep();
  }
}

// Asks for the ADIF file's name into name (which holds the default);
// false after ESC.
bool askfile(char* name) {
  for (;;) {
    askwindow();
    ctext_w(1, 1, "ADIF file for the logging program (added to):");
    ctext_w(1, 4, "Press <ESC> to return.");
    con_color(sclr.it);
    con_back(sclr.ib);
    int col = (55 - outname_len) / 2 + 1;
    con_goto(col, 3);
    con_printf("%-*s", outname_len, name);
    con_goto(col, 3);
    int n = escline(name, outname_len);
    close_w(1);
    if (n == escline_cancel) return false;
    if (name[0] == '\0') continue;
    const char* why = outrefused(name);
    if (!why) return true;
    define_w(1, 15, 10, 65, 12, sclr.et, sclr.eb);
    errwin(why, "Choose another name.");
  }
}

// The ADIF file as it is written: opened when the first bytes come, the
// header first when it is new, on a line of its own after what it held.
class adifout {
 public:
  explicit adifout(const char* n, const utctime& t) : name(n), now(t) {}
  // Writes the bytes and empties them; false when the file failed.
  bool put(std::string& bytes);
  // Gets the file onto the disk and closes it; 0 or the error number.
  int finish();
  int error() const { return err; }

 private:
  bool open();
  const char* name;
  utctime now;
  file_ptr f;
  int err = 0;
};

bool adifout::open() {
  f.reset(open_file(name, "ab+"));
  if (!f) return err = errno ? errno : EIO, false;
  std::uint64_t size = stream_size(f.get());
  std::string start;
  char last = '\n';
  if (size > 0) read_at(f.get(), &last, 1, size - 1, err);
  if (size == 0) start = adifheader(now);
  if (last != '\n') start = "\r\n";
  if (!start.empty() && std::fwrite(start.data(), 1, start.size(), f.get()) != start.size())
    return err = errno ? errno : EIO, false;
  return err == 0;
}

bool adifout::put(std::string& bytes) {
  if (err || bytes.empty()) return err == 0;
  if (!f && !open()) return false;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) err = errno ? errno : EIO;
  bytes.clear();
  return err == 0;
}

int adifout::finish() {
  if (!f || err) return err;
  errno = 0;
  if (std::fflush(f.get()) != 0) return err = errno ? errno : EIO;
  if (int e = sync_file(f.get())) return err = e;
  return err = close_file(f);
}

// Writes the records of the labels marked (all: those without a bureau
// too) into out, with progress in window 0; false when the file failed.
bool writebatch(sentbatch& b, adifout& out, bool all) {
  define_w(0, 15, 4, 65, 6, sclr.it, sclr.ib);
  open_w(0);
  ctext_w(0, 1, "Now writing ADIF file");
  bool ok = true;
  char via = 'B';
  for (qsl* r = labfirst(walkmsg); ok && labgives(r); r = labnext(r, walkmsg)) {
    if (r == sep) {
      if (!all) break;
      via = 'D';
      continue;
    }
    b.label(r, via);
    count_w(17, 3, "Labels marked: ", b.tally.labels);
    if (b.adif.size() >= write_at) ok = out.put(b.adif);
  }
  ok = ok && out.put(b.adif) && out.finish() == 0;
  close_w(0);
  return ok;
}

// One row of the figures: its text and count, from column 3.
msgrow figrow(const char* text, int count) {
  char row[64];
  std::snprintf(row, sizeof row, "%-38s%8d", text, count);
  return {row, 3};
}

// Shows what marking did, and waits for a key; the bell when lines were
// left out.
void figures(const senttally& t) {
  define_w(1, 16, 8, 65, 16, sclr.it, sclr.ib);
  message_w(1,
            {"MARKED AS SENT", "", figrow("Labels marked:", t.labels), figrow("QSOs written:", t.written),
             figrow("Lines that are not QSOs:", t.notqso), figrow("QSOs already marked sent before:", t.before), "",
             "Press any key to continue."},
            t.notqso > 0);
}

// Asks whether the marked labels go; true on Y.
bool askremove() {
  askwindow();
  ctext_w(1, 2, "Remove the marked labels from the data file? (Y/N) ");
  char a = dynans('N');
  close_w(1);
  return a == 'Y';
}

// Tells that the history cannot be had or kept, with the reason.
void historyfailed(const char* what, const std::string& why) {
  alert_w(10, 10, 70, 14, {what, why, "No labels are removed.", "", "Press any key to continue."});
}

// The history of the data file, read; none (after telling why) when it
// cannot be read or is not LABRIX's.
std::optional<std::string> readhistory(sentset& sent) {
  std::optional<std::string> path = history_path(datname);
  if (!path) {
    historyfailed("The history of QSOs sent cannot be read!", std::strerror(ENODEV));
    return std::nullopt;
  }
  int err = 0;
  history_state st = history_read(*path, sent, err);
  if (st == history_state::foreign) {
    historyfailed("The history of QSOs sent is not LABRIX's!", *path + " is left alone.");
    return std::nullopt;
  }
  if (st == history_state::unreadable) {
    historyfailed("The history of QSOs sent cannot be read!", std::strerror(err));
    return std::nullopt;
  }
  return path;
}

}  // namespace

void dropmarked(bool all) {
  std::vector<qsl*> batch;
  for (qsl* r = labfirst(walkmsg); labgives(r); r = labnext(r, walkmsg)) {
    if (r == sep) {
      if (!all) break;
      continue;
    }
    batch.push_back(r);
  }
  journal_drops(batch.data(), batch.size());
  for (qsl* r : batch) {
    unstore(r);
    freerec(r);
    dfchange(true);
  }
}

bool marksent(sentremover remove) {
  int which = askwhich();
  if (which == mv_esc) return false;
  std::string deflt = sentname(datname).substr(0, outname_len);
  char name[outname_len + 1];
  std::snprintf(name, sizeof name, "%s", deflt.c_str());
  if (!askfile(name)) return false;
  sentset sent;
  std::optional<std::string> path = readhistory(sent);
  if (!path) return false;
  utctime now = utc_now();
  sentbatch b(now, sent);
  adifout out(name, now);
  if (!writebatch(b, out, which == 'A')) {
    define_w(1, 15, 10, 65, 12, sclr.et, sclr.eb);
    errwin("ERROR writing this file - it is incomplete!", std::strerror(out.error()));
    return false;
  }
  if (int e = b.hist.empty() ? 0 : history_add(*path, b.hist)) {
    historyfailed("The history of QSOs sent could not be written!", std::strerror(e));
    return false;
  }
  figures(b.tally);
  if (b.tally.labels == 0 || !askremove()) return false;
  remove(which == 'A');
  return true;
}
