// Letter case of 8-bit text: only the ASCII letters a to z have an upper
// case; every other byte stays as it is, whatever the locale.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// A character code in upper case; codes other than a to z stay as they are.
constexpr int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
// A character in upper case.
constexpr char upper(char c) { return static_cast<char>(upper(static_cast<int>(c))); }

// True when a and b differ at most in the case of ASCII letters.
bool same_but_case(std::string_view a, std::string_view b);

// The first zero byte among the 8 bytes at p, as an index, or 8 when
// there is none.  The lowest byte whose top bit the subtraction sets is
// the first zero byte.
inline std::size_t firstzero(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  std::uint64_t z = (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
  return z ? static_cast<std::size_t>(std::countr_zero(z)) / 8 : 8;
}

// The length of the text in a field of N bytes: up to its first zero
// byte, N when it has none.  Every word of the field is looked at, the
// last one overlapping the one before, without a branch on the text: the
// label outputs and the save measure several fields of every record.
template <std::size_t N>
std::size_t fieldlen(const char (&f)[N]) {
  static_assert(N >= 8);
  std::size_t len = N - 8 + firstzero(f + N - 8);  // N when the field has no zero
  for (std::size_t i = (N - 1) / 8; i-- > 0;) {
    std::size_t z = firstzero(f + 8 * i);
    len = z < 8 ? 8 * i + z : len;
  }
  return len;
}
