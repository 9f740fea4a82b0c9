// Whole lines from bytes, and the field helpers every reader uses.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "impfix.h"
#include "labrix/import/readers.h"

namespace {

// Every line of bytes, with a "*" behind those that hold the watched key.
std::vector<std::string> lines_of(std::string_view bytes, std::string_view key = "") {
  linesrc in(bytes);
  in.watch(key);
  std::vector<std::string> out;
  while (in.next()) out.push_back(std::string(in.text()) + (in.haskey() ? "*" : ""));
  return out;
}

using strings = std::vector<std::string>;

}  // namespace

TEST(lines, every_line_end_ends_one_line) {
  struct linecase {
    const char* what;
    std::string bytes;
    strings want;
  };
  const std::vector<linecase> cases = {
      {"empty file", "", {}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"mixed", "a\r\n\nb\rc", {"a", "", "b", "c"}},
      {"CR CR LF is two ends", "a\r\r\nb", {"a", "", "b"}},
      {"no line end at all", "abc", {"abc"}},
      {"empty lines", "\n\r\n\r", {"", "", ""}},
      {"NUL bytes are text", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.bytes), c.want) << c.what;
}

TEST(lines, a_stream_reads_as_the_bytes_do) {
  // The long lines cross the refills of the stream.
  std::string bytes = "one\r\ntwo\rthree\n" + std::string(60000, 'x') + "\r\n" + std::string(line_cap, 'y') + "\rlast";
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  linesrc in(f);
  strings got;
  while (in.next()) got.push_back(std::string(in.text().substr(0, 8)));
  std::fclose(f);
  EXPECT_EQ(got, (strings{"one", "two", "three", "xxxxxxxx", "yyyyyyyy", "last"}));
}

TEST(lines, the_key_is_found_anywhere_in_the_whole_line) {
  EXPECT_EQ(lines_of("QSO\nxQSOx\nQS\nO\nQQSO\nqso", "QSO"), (strings{"QSO*", "xQSOx*", "QS", "O", "QQSO*", "qso"}));
  // At the very end of the longest line there may be.
  std::string far = std::string(line_cap - 10, 'a') + "Confirming\nnext";
  linesrc in(far);
  in.watch("Confirming");
  ASSERT_TRUE(in.next());
  EXPECT_TRUE(in.haskey());
  EXPECT_EQ(in.text().size(), line_cap);
  ASSERT_TRUE(in.next());
  EXPECT_EQ(in.text(), "next");
  EXPECT_FALSE(in.haskey());
  EXPECT_FALSE(in.longline());
}

// A line longer than any label could hold (a binary file, /dev/zero) ends
// the read at once, the lines before it read; it is never held in memory.
TEST(lines, a_line_longer_than_the_cap_ends_the_read) {
  for (std::size_t extra : {std::size_t{1}, std::size_t{1} << 20}) {
    std::string bytes = "one\r\ntwo\n" + std::string(line_cap + extra, 'a') + "\nafter\n";
    linesrc in(bytes);
    strings got;
    while (in.next()) got.push_back(std::string(in.text()));
    EXPECT_EQ(got, (strings{"one", "two"})) << extra;
    EXPECT_TRUE(in.longline());
    EXPECT_EQ(in.lineno(), 3);
    EXPECT_EQ(in.error(), 0);
    EXPECT_FALSE(in.next());
  }
  std::FILE* zero = std::fopen("/dev/zero", "rb");
  ASSERT_NE(zero, nullptr);
  linesrc in(zero);
  EXPECT_FALSE(in.next());
  EXPECT_TRUE(in.longline());
  std::fclose(zero);
}

TEST(lines, fields_keep_their_width_and_say_what_they_met) {
  struct fieldcase {
    std::string text;
    const char* want;
    unsigned flaws;
  };
  const std::vector<fieldcase> cases = {
      {"short", "short", 0},
      {"12345678901234567890123456789012345", "12345678901234567890123456789012345", 0},
      {"12345678901234567890123456789012345   ", "12345678901234567890123456789012345", 0},
      {"123456789012345678901234567890123456", "12345678901234567890123456789012345", fl_cut},
      {"tab\there", "tab\there", 0},
      {std::string("nul\0bell\a", 9), "nul bell ", fl_ctrl},
  };
  for (const auto& c : cases) {
    implabel lab;
    setfield(lab.q1, c.text, lab);
    EXPECT_STREQ(lab.q1, c.want) << c.text;
    EXPECT_EQ(lab.flaws, c.flaws) << c.text;
  }
}

// No reader reads past its input, whatever the bytes: run each over random
// bytes rich in line ends, quotes, blanks, colons and its key words.
TEST(lines, readers_take_any_bytes) {
  const impparse readers[] = {rdimport_lines, rdown_lines, rdeqf_lines, rdna_lines, generic1_lines, generic2_lines};
  std::string alphabet = "\r\n\"\": \t\f\x1a\xff";
  alphabet += '\0';
  alphabet += "QSOConfirmingMODE:MHz:";
  std::mt19937 gen(1234);
  for (int round = 0; round < 300; ++round) {
    std::string bytes(gen() % 400, ' ');
    for (char& c : bytes) c = alphabet[gen() % alphabet.size()];
    for (impparse r : readers) {
      for (const implabel& lab : parse_bytes(r, bytes)) {
        EXPECT_LT(strnlen(lab.call, sizeof lab.call), sizeof lab.call);
        EXPECT_LT(strnlen(lab.q4, sizeof lab.q4), sizeof lab.q4);
      }
    }
  }
}
