// LABRIX on the terminal.
#include <clocale>

#include "console/console.h"
#include "console/term/terminal.h"
#include "labrix/program.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");  // numbers read and written the same everywhere
  terminal term;
  con_init(&term, 0x07);
  lbx_main(argc, argv);
}
