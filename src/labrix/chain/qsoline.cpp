#include "labrix/chain/qsoline.h"

#include <cstring>
#include <string>

#include "platform/text.h"

namespace {

// Blanks that fill a part of width columns after len characters.
std::string fill(const char* part, std::size_t width) {
  std::size_t len = std::strlen(part);
  return len > 0 && len < width ? std::string(width - len, ' ') : std::string();
}

// The QSO line of a row whose DAY is filled.
std::string qsoline(const char* const f[7]) {
  std::string s;
  s.append(f[0]).append(" ").append(fill(f[0], 2));
  s.append(f[1]).append(" ").append(fill(f[1], 3));
  s.append(f[2]).append(" ");
  s.append(f[3]).append("Z ");
  s.append(f[4]).append("MHz ").append(fill(f[4], 3));
  s.append("2x").append(f[5]).append(fill(f[5], 3));
  s.append(" ").append(f[6]);
  return s;
}

}  // namespace

void buildqso(char* qsoptr, const char* const row[7]) { copytext(qsoptr, 36, qsoline(row).c_str()); }
