// LABRIX on the terminal.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/term/terminal.h"
#include "labrix/app/program.h"
#include "labrix/app/usage.h"

namespace {

// Prints what --help or --version asks for; the exit code.
int printinfo(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "labrix: cannot write to standard output: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string info = cliinfo(argc, argv);
  if (!info.empty()) return printinfo(info);
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");  // numbers read and written the same everywhere
  terminal term;
  con_init(&term, 0x07);
  lbx_main(argc, argv);
}
