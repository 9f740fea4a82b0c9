#include "platform/paper.h"

#include <langinfo.h>

#include <cstdint>

namespace {

// A measure of LC_PAPER in millimetres: glibc gives it as a number in the
// place of the text pointer.
int papermm(nl_item item) { return static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo(item))); }

}  // namespace

bool letterpaper() { return papermm(_NL_PAPER_WIDTH) == 216 && papermm(_NL_PAPER_HEIGHT) == 279; }
