#include "labrix/output/labels.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "console/console.h"
#include "labrix/chain/chain.h"
#include "labrix/datafile/ownfiles.h"
#include "labrix/output/comdel.h"
#include "labrix/output/labelbatch.h"
#include "labrix/output/labelwalk.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "toolkit/colours.h"
#include "toolkit/editors.h"
#include "toolkit/keys.h"
#include "toolkit/message.h"
#include "toolkit/probes.h"
#include "toolkit/windows.h"

void errwin(const char* msg, const std::string& why) { message_w(1, {msg, why, "Press any key to continue"}); }

std::string grouped(int n) {
  std::string digits = std::to_string(n);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > (digits[0] == '-' ? 1 : 0); at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

void wrotelabels(const char* name, int labels) {
  std::string text = grouped(labels) + (labels == 1 ? " label" : " labels") + " written to " + name;
  message_w(0, {text, "", "Press any key to continue."}, false);
}

namespace {

// The error number of a failed call, never 0.
int failure() { return errno ? errno : EIO; }

// Flushes and closes a written file; err is kept when it is already set.
int finish(std::FILE* fp, int err) {
  errno = 0;
  if (std::fflush(fp) != 0 && !err) err = failure();
  if (std::ferror(fp) && !err) err = EIO;
  errno = 0;
  if (std::fclose(fp) != 0 && !err) err = failure();
  return err;
}

// Draws the dialogue's screen and defines its two window slots.
void lstscreen(const char* prompt) {
  clrmain_w();
  define_w(0, 15, 4, 65, 6, sclr.it, sclr.ib);
  define_w(1, 15, 4, 65, 6, sclr.et, sclr.eb);
  ctext(9, prompt);
  ctext(24, "Press <ESC> to return to previous menu.");
}

// Reads the file name into name; false on ESC.  Enter with an empty
// buffer starts the editor again.
bool askname(char* name) {
  con_color(sclr.it);
  con_back(sclr.ib);
  con_goto(18, 15);
  con_printf("%*s", outname_len, "");
  con_goto(18, 15);
  for (;;) {
    int n = escline(name, outname_len);
    if (n == -27) return false;
    if (n > 0 || name[0] != '\0') return true;
  }
}

// Asks before an existing file is overwritten; true on Y.
bool overwrite() {
  open_w(1);
  ctext_w(1, 2, "File already exists! Overwrite it? (Y/N) ");
  char a = dynans('N');
  close_w(1);
  return a == 'Y';
}

// Opens, writes and closes the output file, reporting what went wrong.
// The writers gather their bytes in blocks of their own, which go to the
// file unbuffered: a million labels go out in a few thousand writes.
void wtfile(const char* name, int format) {
  // Closed also when a bad marker ends the program during the writing, so
  // that the labels written before stay in the file.
  file_ptr fp(open_file(name, "w"));
  if (!fp) {
    errwin("ERROR opening this file!", "");
    return;
  }
  std::setvbuf(fp.get(), nullptr, _IONBF, 0);
  open_w(0);
  ctext_w(0, 1, "Now writing label file");
  con_flush();  // on the screen while the labels are written
  int err = format == 1 ? wtcomdel(fp.get()) : wtlabel(fp.get());
  err = finish(fp.release(), err);
  close_w(0);
  if (err)
    errwin("ERROR writing this file - it is incomplete!", std::strerror(err));
  else
    wrotelabels(name, labcount());
}

}  // namespace

const char* outrefused(const char* name) {
  int err = 0;
  switch (kind_of(name, &err)) {
    case file_kind::directory: return "This file is a directory!";
    case file_kind::other: return "This file is not a regular file!";
    default: return ownfile(name);
  }
}

bool lstname(char* name, const char* prompt) {
  lstscreen(prompt);
  for (;;) {
    if (!askname(name)) return false;
    if (const char* why = outrefused(name)) {
      errwin(why, "Choose another name.");
      continue;
    }
    if (!ckfile(name) || overwrite()) return true;
  }
}

int wtlst(int format) {
  char name[outname_len + 1] = "";
  if (lstname(name, "Enter name of output label file.")) wtfile(name, format);
  return 0;
}

static_assert(label_most <= labsink::piece_most);

int wtlabel(std::FILE* fp) {
  constexpr const char* nextmsg = "POINTER ERROR IN WTLABEL";
  qsl* rec = labfirst("POINTER ERROR IN ROUTINE WTLABEL");
  int n = 0;
  if (totrec >= labbatches::least) {
    if (auto batches = labbatches::make()) {
      labbatches::handover h = batches->write(fp, rec, nextmsg);
      if (h.err) return h.err;
      rec = h.rec;
      n = h.written;
    }
  }
  labsink out(fp);
  for (; labgives(rec);) {
    char* at = out.room();
    if (!at) return out.flush();
    out.took(labbytes(at, rec, "\r\n", "\r\n"));
    rec = out.next(rec, nextmsg);
    labprogress(++n);
  }
  return out.flush();
}

namespace {

constexpr const char* prnmsg = "POINTER ERROR IN WTPRN";

// The alignment label: as high as a label, its lines ended LF CR.
std::string alignment() {
  std::string x(34, 'X');
  std::string blank = "*" + std::string(32, ' ') + "*";
  return x + "\n\r" + blank + "\n\r" + "*        ALIGNMENT LABEL         *" + "\n\r" + blank + "\n\r" + x + "\r\n\n";
}

// Draws the printing screen and opens slot 0 with the first question.
void prnscreen() {
  clrmain_w();
  ctext(5, "Printing Labels");
  ctext(7, "Be sure printer is on!");
  con_goto(20, 10);
  con_printf("Total number of labels to be printed: %d", totrec);
  define_w(0, 10, 12, 70, 14, sclr.et, sclr.eb);
  define_w(1, 10, 12, 70, 14, sclr.et, sclr.eb);
  open_w(0);
  ctext_w(0, 3, "Press <ESC> cancel print and return to previous menu.");
  ctext_w(0, 1, "Do you wish to print an alignment label? (Y/N) ");
}

// What the alignment questions lead to.
enum class step { labels, cancel, failed };

// Prints alignment labels while the answer is Y, asking again each time.
step aligns(printer& prn, char a) {
  while (a == 'Y') {
    if (!prn.send(alignment())) return step::failed;
    ctext_w(0, 1, "Do you wish to print another alignment label? (Y/N) ");
    a = dynesc('N');
  }
  return a == pckey::esc ? step::cancel : step::labels;
}

// Sends the printed label of every record of the label walk; false when a
// send failed.
bool prnlabels(printer& prn) {
  for (qsl* rec = labfirst(prnmsg); labgives(rec);) {
    if (!prn.send(labtext(rec, "\r\n", "\n"))) return false;
    rec = labnext(rec, prnmsg);
  }
  return true;
}

}  // namespace

void wtprn() {
  prnscreen();
  char a = dynesc('N');
  if (a == pckey::esc) {
    close_w(0);
    return;
  }
  printer prn;
  if (!prn.open()) {
    close_w(0);
    errwin("ERROR: cannot reach the printer!", prn.why());
    return;
  }
  step next = aligns(prn, a);
  close_w(0);
  bool ok = next == step::cancel || (next == step::labels && prnlabels(prn));
  bool closed = prn.close();
  if (!ok || !closed) errwin("ERROR printing - the printout is incomplete!", prn.why());
}
