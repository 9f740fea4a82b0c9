// Fuzzes SHEETS.LST, the sheet table of the PDF label sheets, through
// readsheets.
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_sheets(data, size);
  return 0;
}
