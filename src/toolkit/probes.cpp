#include "toolkit/probes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"

int ckfile(const char* fname) {
  if (!fname) return 0;
  std::FILE* f = open_file(fname, "rt");
  if (!f) return 0;
  std::fclose(f);
  return 1;
}

std::uint64_t diskavail(const char* drive) {
  if (!drive) return 0;
  std::string name(drive, strnlen(drive, 80));
  // A name with a drive is measured through that drive's mapping; any
  // other name lies on the current drive, measured where the file goes.
  return free_bytes(name.c_str());
}
