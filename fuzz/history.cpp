// Fuzzes the history of QSOs sent through history_read and history_add.
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_history(data, size);
  return 0;
}
