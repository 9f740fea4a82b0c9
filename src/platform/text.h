// Letter case of 8-bit text: only the ASCII letters a to z have an upper
// case; every other byte stays as it is, whatever the locale.  Text fields
// of a fixed width (a text ended early by a zero byte), measured and copied
// a word at a time.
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
constexpr bool same_but_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// Copies src into a field of n bytes, cut to fit and always ended.
void copytext(char* dst, std::size_t n, const char* src);

// A word as loaded from memory made one with its first byte lowest,
// whatever the machine's byte order; and back again.
inline std::uint64_t lowfirst(std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// The first zero byte among the 8 bytes at p, as an index, or 8 when
// there is none.  The lowest byte whose top bit the subtraction sets is
// the first zero byte.
inline std::size_t firstzero(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  v = lowfirst(v);
  std::uint64_t z = (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
  return z ? static_cast<std::size_t>(std::countr_zero(z)) / 8 : 8;
}

// The length of the text in a field of N bytes: up to its first zero
// byte, N when it has none.  Every word of the field is looked at, the
// last one overlapping the one before, without a branch on the text: the
// label outputs measure five fields of every record.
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

// The bytes of a word (first byte lowest) that come before its first zero
// byte, none when alive is 0; alive stays all ones while no zero byte has
// come, else it becomes 0.  The lowest byte whose top bit the subtraction
// sets is the first zero byte; with none, every byte is kept.
inline std::uint64_t textbytes(std::uint64_t v, std::uint64_t& alive) {
  std::uint64_t z = (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
  std::uint64_t keep = (((z & (0 - z)) >> 7) - 1) & alive;
  alive = static_cast<std::uint64_t>(static_cast<std::int64_t>(keep) >> 63);
  return v & keep;
}

// The n bytes at p (1 to 8) as a word with the first byte lowest, zeros
// above them; 5 to 7 bytes as two words of 4 that overlap, read straight
// into registers.
template <std::size_t n>
std::uint64_t lowbytes(const unsigned char* p) {
  static_assert(n >= 1 && n <= 8);
  if constexpr (n > 4 && n < 8) {
    return lowbytes<4>(p) | lowbytes<4>(p + n - 4) << (8 * (n - 4));
  } else {
    std::uint64_t v = 0;
    std::memcpy(&v, p, n);
    return lowfirst(v);
  }
}

// Copies the n bytes of a text field with its first zero byte and every
// byte after it zero, so that the copy holds the text alone; with cut, the
// field's last byte is made zero too, the text kept within n - 1 bytes.
// A word at a time under masks, without a branch on the text: the load and
// the save copy six fields of every record.  Exactly n bytes are read and
// written.
template <std::size_t n, bool cut = false>
void textcopy(unsigned char* to, const void* from) {
  static_assert(n >= (cut ? 2 : 1));
  constexpr std::size_t words = (n - 1) / 8;   // whole words before the last
  constexpr std::size_t rest = n - 8 * words;  // 1 to 8 bytes
  const auto* src = static_cast<const unsigned char*>(from);
  std::uint64_t alive = ~std::uint64_t{0};
  for (std::size_t i = 0; i < words; ++i) {
    std::uint64_t v;
    std::memcpy(&v, src + 8 * i, sizeof v);
    v = lowfirst(textbytes(lowfirst(v), alive));
    std::memcpy(to + 8 * i, &v, sizeof v);
  }
  std::uint64_t v = lowbytes<rest>(src + 8 * words);
  if constexpr (cut) v &= (std::uint64_t{1} << (8 * (rest - 1))) - 1;
  v = lowfirst(textbytes(v, alive));
  std::memcpy(to + 8 * words, &v, rest);
}

// Copies a text field of width bytes: the text kept within width - 1
// bytes, its first zero, every byte after it and the field's last byte
// zero.
template <std::size_t width>
void copyfield(unsigned char* to, const void* from) {
  textcopy<width, true>(to, from);
}

// Up to eight bytes of a text as a big-endian word, cut at its NUL: the n
// bytes at p in its top bytes (the first topmost), those from a NUL on and
// the rest of the word zero, nothing when the text had ended before;
// ended tells that a NUL came.  The keys of the chain's index are made of
// such words.
template <std::size_t n>
std::uint64_t textbits(const void* p, bool& ended) {
  static_assert(n >= 1 && n <= 8);
  if (ended) return 0;
  std::uint64_t v = 0;  // the first byte lowest
  std::memcpy(&v, p, n);
  v = lowfirst(v);
  std::uint64_t z = (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
  if (z) {
    int k = __builtin_ctzll(z) / 8;
    v &= k ? ~std::uint64_t{0} >> (64 - 8 * k) : 0;
    ended = k < static_cast<int>(n);
  }
  return __builtin_bswap64(v);
}

// Eight bytes as a big-endian word: words of texts compare as the texts'
// bytes do, unsigned, one after another.
inline std::uint64_t bigword(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}
