#include "labrix/lookup.h"

#include <cstring>
#include <string>

namespace {

// What follows the first slash keeps the country only when it is one
// call-area digit or A, M or P.
bool keeps_country(const char* after_slash) {
  return std::strlen(after_slash) == 1 && std::strchr("0123456789AMP", after_slash[0]);
}

}  // namespace

const char* findcty(const char* call) {
  std::string key(call);
  if (std::size_t slash = key.find('/'); slash != std::string::npos) {
    if (!keeps_country(key.c_str() + slash + 1)) return "^^^";
  }
  const cpx* found = pxcmp(key.c_str());
  for (std::size_t n = std::min<std::size_t>(6, key.size()); !found && n >= 1; --n)
    found = pxcmp(key.substr(0, n).c_str());
  return found ? found->dpx : "^^^";
}

const cpx* pxcmp(const char* s1) {
  int low = 0;
  int high = numpx - 1;
  while (low <= high) {
    int mid = (low + high) / 2;
    int c = std::strcmp(s1, cptr[mid].apx);
    if (c == 0) return &cptr[mid];
    if (c > 0)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return nullptr;
}
