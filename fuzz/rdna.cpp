// Fuzzes NA label files through rdna.
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_rdna(data, size);
  return 0;
}
