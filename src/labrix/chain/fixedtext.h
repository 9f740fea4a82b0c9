// Text fields of a fixed width: a text of up to n bytes, ended early by a
// NUL, read a word at a time: the keys of the chain's index and of the
// prefix table are made from them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Up to eight bytes of a text as a big-endian word, cut at its NUL: the n
// bytes at p in its top bytes (the first topmost), those from a NUL on and
// the rest of the word zero, nothing when the text had ended before;
// ended tells that a NUL came.
template <std::size_t n>
std::uint64_t textbits(const void* p, bool& ended) {
  static_assert(n >= 1 && n <= 8);
  if (ended) return 0;
  std::uint64_t v = 0;  // the first byte lowest
  std::memcpy(&v, p, n);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  std::uint64_t z = (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
  if (z) {
    int k = __builtin_ctzll(z) / 8;
    v &= k ? ~std::uint64_t{0} >> (64 - 8 * k) : 0;
    ended = k < static_cast<int>(n);
  }
  return __builtin_bswap64(v);
}

// Copies the word of a field at byte at (up to n) to out, its bytes from
// a NUL on zero, and the fields' other words after it; ended tells that a
// NUL came before.
template <std::size_t at, std::size_t n>
void textword(unsigned char* to, const unsigned char* from, bool ended) {
  if constexpr (at < n) {
    constexpr std::size_t len = n - at < 8 ? n - at : 8;
    std::uint64_t v = textbits<len>(from + at, ended);  // the first byte topmost
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    std::memcpy(to + at, &v, len);
    textword<at + 8, n>(to, from, ended);
  }
}

// Copies the n bytes of a field with its NUL and every byte after it
// zero, so that the copy holds the text alone.
template <std::size_t n>
void textcopy(unsigned char* to, const void* from) {
  textword<0, n>(to, static_cast<const unsigned char*>(from), false);
}

// Eight bytes as a big-endian word: words of texts compare as the texts'
// bytes do, unsigned, one after another.
inline std::uint64_t bigword(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}
