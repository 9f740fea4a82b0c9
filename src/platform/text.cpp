/*
 * Measures the text, clamps the length, then copies and terminates.
 */
#include "platform/text.h"

void copytext(char* dst, std::size_t n, const char* src) {
  std::size_t len = std::strlen(src);
  // n must be at least 1, as 0 - 1 wraps.
  if (len > n - 1) len = n - 1;
  std::memcpy(dst, src, len);
  dst[len] = '\0';
}
