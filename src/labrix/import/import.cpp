#include "labrix/import/import.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "console/console.h"
#include "labrix/datafile/datafile.h"
#include "labrix/import/readers.h"
#include "platform/files.h"
#include "toolkit/colours.h"
#include "toolkit/editors.h"
#include "toolkit/message.h"
#include "toolkit/probes.h"
#include "toolkit/windows.h"

namespace {

constexpr int name_len = 40;

// The prompt of each import type, in the order of the import data menu.
const char* const prompts[] = {
    "Enter name of CT type QSL label file.",
    "Enter name of NA type QSL label file.",
    "Enter name of LOG-EQF type QSL label file.",
    "Enter name of GENERIC type QSL label file.",
    "Enter name of LABRIX-type data file.",
    "Enter name of LABRIX-type QSL label file.",
    "Enter name of ADIF file (.adi).",
};

// Shows a message in window 0 with the bell, until a key is pressed.
void impmsg(const char* line1, const char* line2 = "") { message_w(0, {line1, line2, "Press any key to continue."}); }

// Tells why a name does not open: it does not exist, or it exists and
// cannot be read (a directory, no permission).
void notopen(const char* name) {
  int kerr = 0;
  switch (kind_of(name, &kerr)) {
    case file_kind::directory: return impmsg("File can't be opened!", std::strerror(EISDIR));
    case file_kind::other: return impmsg("File can't be opened!", "Is not a regular file");
    case file_kind::unknown: return impmsg("File can't be opened!", std::strerror(kerr));
    case file_kind::missing:
    case file_kind::regular: break;
  }
  errno = 0;
  std::FILE* f = open_file(name, "rb");
  int err = f ? 0 : errno;
  if (f) std::fclose(f);
  if (err == 0 || err == ENOENT || err == ENOTDIR || err == ENODEV)
    impmsg("File does not exist!");
  else
    impmsg("File can't be opened!", std::strerror(err));
}

// Starts the reader of an import type.
void runreader(int type, const char* name) {
  switch (type) {
    case 0: rdimport(name, 0); break;
    case 1: rdna(name); break;
    case 2: rdeqf(name); break;
    case 3: rdgenmen(name); break;
    case 4: rddat(name, 1); break;
    case 5: rdimport(name, 1); break;
    case 6: rdadif(name); break;
    default: break;
  }
}

}  // namespace

int impfname(char* chptr) {
  char buf[name_len + 1] = "";
  con_color(sclr.it);
  con_back(sclr.ib);
  con_goto(18, 15);
  con_printf("%*s", name_len, "");
  int typed = 0;
  while (typed == 0) {
    con_goto(18, 15);
    typed = escline(buf, name_len);
    if (typed == escline_cancel) return pckey::esc;
  }
  std::memcpy(chptr, buf, sizeof buf);
  // Only a regular file is opened: a FIFO would block in the open.
  int err = 0;
  return kind_of(buf, &err) == file_kind::regular ? ckfile(buf) : 0;
}

int imprd(int type) {
  if (type < 0 || type >= static_cast<int>(std::size(prompts))) return -1;
  char impname[name_len + 1] = "";
  define_w(0, 15, 5, 65, 7, sclr.et, sclr.eb);
  clrmain_w();
  ctext(5, prompts[type]);
  ctext(23, "Press <ESC> to return to previous menu.");
  int fstat = impfname(impname);
  if (fstat == pckey::esc) return 0;
  if (fstat == 0) {
    notopen(impname);
    return -1;
  }
  if (type == 4 && !ckftype(impname)) {
    impmsg("File is not a LABRIX data file!");
    return -1;
  }
  if (type == 6 && adxfile(impname)) {
    impmsg("File is an ADX (XML) file!", "Export the log as ADIF (.adi) and import that.");
    return -1;
  }
  runreader(type, impname);
  return 0;
}
