// Fuzzes ADIF files through the reader and rdadif.
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_adif(data, size);
  return 0;
}
