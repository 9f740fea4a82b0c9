// Fuzzes data files and journals through ckftype, rddat and journal_open.
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_datafile(data, size);
  return 0;
}
