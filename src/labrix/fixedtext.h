// Text fields of a fixed width: a text of up to n bytes, ended early by a
// NUL.  Copied a word at a time, as every record of a load, a save and a
// store goes through here.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies the n bytes of a field with its NUL and every byte after it
// zero, so that the copy holds the text alone.  The first zero byte of a
// word is the lowest one whose top bit the subtraction below sets.
template <std::size_t n>
void textcopy(unsigned char* to, const void* from) {
  constexpr std::size_t words = (n + 7) / 8;
  std::uint64_t w[words] = {};
  std::memcpy(w, from, n);
  bool ended = false;
  for (std::size_t i = 0; i < words; ++i) {
    std::uint64_t v = w[i];
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    std::uint64_t z = (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
    if (ended) v = 0;
    if (z && !ended) {
      int k = __builtin_ctzll(z) / 8;
      v &= k ? ~std::uint64_t{0} >> (64 - 8 * k) : 0;
      ended = true;
    }
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    w[i] = v;
  }
  std::memcpy(to, w, n);
}

// Copies a text field of width bytes, its last byte made zero: the text
// kept within width - 1 characters, zeros behind it.
template <std::size_t width>
void fieldcopy(unsigned char* to, const void* from) {
  textcopy<width - 1>(to, from);
  to[width - 1] = 0;
}
