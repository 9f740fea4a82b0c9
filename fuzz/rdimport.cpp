// Fuzzes "Confirming" label files through rdimport (CT and LABRIX's own).
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_rdimport(data, size);
  return 0;
}
