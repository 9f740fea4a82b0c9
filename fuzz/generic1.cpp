// Fuzzes comma-delimited files through generic1.
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_generic1(data, size);
  return 0;
}
