// Fuzzes LOG-EQF label files through rdeqf.
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_rdeqf(data, size);
  return 0;
}
