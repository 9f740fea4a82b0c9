// Fuzzes BUREAU.LST, the bureau list, through maketbl.
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_bureau(data, size);
  return 0;
}
