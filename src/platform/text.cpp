#include "platform/text.h"

bool same_but_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

void copytext(char* dst, std::size_t n, const char* src) {
  std::size_t len = std::strlen(src);
  if (len > n - 1) len = n - 1;
  std::memcpy(dst, src, len);
  dst[len] = '\0';
}
