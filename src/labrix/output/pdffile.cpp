/*
 * Runs a caller's writer over a replacement for the named file while a progress window is up, and
 * commits it only when the writer returns an empty reason; otherwise the replacement is abandoned
 * and the reason shown.
 */
#include <cerrno>
#include <cstring>

#include "console/console.h"
#include "labrix/output/labels.h"
#include "labrix/output/pdf.h"
#include "platform/files.h"
#include "platform/replace.h"
#include "toolkit/colours.h"
#include "toolkit/windows.h"

bool putpdf(const char* name, const char* doing, const std::function<std::string(std::FILE*)>& write) {
  define_w(0, 15, 4, 65, 6, sclr.it, sclr.ib);
  define_w(1, 15, 4, 65, 6, sclr.et, sclr.eb);
  auto path = host_path(name);
  // Without a path the test below stops before open() is tried.
  replacer rp(path ? *path : std::string());
  if (!path || !rp.open()) {
    errwin("ERROR opening this file!", path ? std::strerror(rp.error() ? rp.error() : EINVAL) : "");
    return false;
  }
  open_w(0);
  ctext_w(0, 1, doing);
  con_flush();  // on the screen while the PDF is written
  std::string why = write(rp.file());
  if (why.empty() && !rp.commit(nullptr)) why = std::strerror(rp.error() ? rp.error() : EIO);
  close_w(0);
  if (why.empty()) return true;
  rp.abandon();
  errwin("ERROR writing this file - it was not changed!", why);
  return false;
}
