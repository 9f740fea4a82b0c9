// The letter case of 8-bit text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/text.h"

namespace {

// Only a to z have an upper case: other bytes, those of 128 to 255 among
// them, stay as they are whatever the locale.
TEST(text, upper_folds_ascii_letters_only) {
  EXPECT_EQ(upper('a'), 'A');
  EXPECT_EQ(upper('z'), 'Z');
  EXPECT_EQ(upper(static_cast<int>('q')), static_cast<int>('Q'));
  for (int c : std::initializer_list<int>{0, '@', '[', '`', '{', 'A', 'Z', '5', 0x82, 0xe9, 0xff, 0x4800})
    EXPECT_EQ(upper(c), c) << c;
  EXPECT_EQ(upper(static_cast<char>(0xe9)), static_cast<char>(0xe9));
}

TEST(text, same_but_case_compares_bytes_but_for_ascii_case) {
  struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"QSL.DAT", "qsl.dat", true},     {"QSL.DAT", "QSL.DAT", true}, {"", "", true},
      {"QSL.DAT", "QSL.DA", false},     {"A[", "a{", false},          {"\xe9t\xe9", "\xc9T\xc9", false},
      {"\xe9t\xe9", "\xe9T\xe9", true},
  };
  for (const auto& c : cases) EXPECT_EQ(same_but_case(c.a, c.b), c.same) << c.a << " / " << c.b;
}

// Fields are measured a word at a time: every place of the first zero in
// fields of 12, 36 and 8 bytes, none at all, and bytes around it that
// fool a careless word test (0x01 and 0x80 after the zero, high bytes
// before it).
template <std::size_t N>
void measures(char (&f)[N]) {
  for (int after : {0x01, 0x80, 0xff, 0x41}) {
    for (std::size_t at = 0; at <= N; ++at) {
      for (std::size_t i = 0; i < N; ++i) f[i] = static_cast<char>(i < at ? 0x80 + i : after);
      if (at < N) f[at] = '\0';
      EXPECT_EQ(fieldlen(f), strnlen(f, N)) << N << " bytes, zero at " << at << ", then " << after;
    }
  }
}

TEST(text, fieldlen_ends_at_the_first_zero_or_the_field) {
  char call[12], line[36], eight[8];
  measures(call);
  measures(line);
  measures(eight);
}

// Fields are copied a word at a time: every place of the first zero, none
// at all, the same fooling bytes, in fields that end a word early, on a
// word's end, a byte past it, or are shorter than a word.  The copy holds
// the text within width - 1 bytes, zeros behind; nothing past the field
// is read or written.
template <std::size_t width>
void copies() {
  for (int after : {0x01, 0x80, 0xff, 0x41}) {
    for (std::size_t at = 0; at <= width; ++at) {
      auto from = std::make_unique<unsigned char[]>(width);  // ends where the field does, for ASan
      for (std::size_t i = 0; i < width; ++i) from[i] = static_cast<unsigned char>(i < at ? 0x80 + i : after);
      if (at < width) from[at] = 0;
      std::string expect(width, '\0');
      std::memcpy(expect.data(), from.get(), std::min(at, width - 1));
      std::string to(width + 8, '\x5a');
      copyfield<width>(reinterpret_cast<unsigned char*>(to.data()), from.get());
      EXPECT_EQ(to, expect + std::string(8, '\x5a')) << width << " bytes, zero at " << at << ", then " << after;
    }
  }
}

TEST(text, copyfield_keeps_the_text_alone_within_the_field) {
  copies<2>();
  copies<7>();
  copies<8>();
  copies<9>();
  copies<12>();
  copies<16>();
  copies<17>();
  copies<36>();
}

// A field copied a word at a time holds its text up to the NUL and zeros
// from there, whatever the bytes after the NUL, in fields of every width
// the records have.
TEST(text, textcopy_ends_at_the_nul) {
  const std::string cases[] = {
      std::string("\0JUNKJUNKJUNKJUNK", 17), "A", std::string("DL1AB\0ZZ", 8), "1234567", "12345678", "123456789",
      std::string("\x80\xff\x01\x7f", 4),    "",
  };
  for (const std::string& text : cases) {
    for (std::size_t width : {7u, 12u, 36u}) {
      unsigned char from[48], to[48];
      std::memset(from, 'Q', sizeof from);
      std::memcpy(from, text.data(), std::min(text.size() + 1, sizeof from));
      std::memset(to, 0xaa, sizeof to);
      if (width == 7) textcopy<7>(to, from);
      if (width == 12) textcopy<12>(to, from);
      if (width == 36) textcopy<36>(to, from);
      std::size_t keep = strnlen(reinterpret_cast<char*>(from), width);
      for (std::size_t i = 0; i < width; ++i)
        ASSERT_EQ(to[i], i < keep ? from[i] : 0) << text << " width " << width << " byte " << i;
      EXPECT_EQ(to[width], 0xaa);
    }
  }
}

}  // namespace
