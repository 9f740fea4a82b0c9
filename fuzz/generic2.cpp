// Fuzzes line-delimited files through generic2.
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_generic2(data, size);
  return 0;
}
