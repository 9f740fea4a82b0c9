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
      {"lines that end on, after and past a block of 64 bytes",
       std::string(63, 'a') + "\r\n" + std::string(64, 'b') + "\n" + std::string(130, 'c') + "\rd\n\n",
       {std::string(63, 'a'), std::string(64, 'b'), std::string(130, 'c'), "d", ""}},
      {"bytes near CR and LF are text",
       "\x8d\x8a\x0b\x0c\x0e\t\x1d\x1a\xff\x0d\x8d\x0c\x0b\x09\x0e\x8a\x0a",
       {"\x8d\x8a\x0b\x0c\x0e\t\x1d\x1a\xff", "\x8d\x0c\x0b\x09\x0e\x8a"}},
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

// Lines of many refills of a stream, cut where the bytes say (CR LF, LF,
// lone CR), with each line end at each place a refill may fall: the lines
// and their keys are those of the bytes in memory, line for line.
TEST(lines, a_stream_of_many_refills_reads_as_the_bytes_do) {
  std::mt19937 gen(19);
  const char* const ends[] = {"\n", "\r\n", "\r"};
  // A CR as the last byte read at once, an LF after it as the first of the
  // next read.
  std::string bytes = std::string(65535, 'a') + "\r\n";
  strings want = {std::string(65535, 'a')};
  for (int end = 1; bytes.size() < 600000;) {
    std::string line(gen() % 90, 'x');
    for (char& c : line) c = "abc QSO:"[gen() % 8];
    // An empty line ended by LF after a lone CR would make a CR LF.
    int next = static_cast<int>(gen() % 3);
    end = line.empty() && end == 2 && next == 0 ? 1 : next;
    bytes += line + ends[end];
    want.push_back(line);
  }
  bytes += "last\r\n";
  want.push_back("last");
  // A lone CR last of its read, a line after it.
  std::size_t pad = 65535 - bytes.size() % 65536;
  bytes += std::string(pad, 'b') + "\rafter";
  want.push_back(std::string(pad, 'b'));
  want.push_back("after");
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  linesrc in(f);
  in.watch("QSO");
  strings got;
  while (in.next()) got.push_back(std::string(in.text()) + (in.haskey() ? "*" : ""));
  std::fclose(f);
  EXPECT_TRUE(got == lines_of(bytes, "QSO"));
  for (std::string& line : got)
    if (!line.empty() && line.back() == '*') line.pop_back();
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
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
      {"ab", "ab", 0},
      {"\x1b"
       "234567890123456",
       " 234567890123456", fl_ctrl},
      {"1234567890123456789012\x7f", "1234567890123456789012 ", fl_ctrl},
      {"1234567890123456789012345678901234\x01xyz", "1234567890123456789012345678901234 ", fl_ctrl | fl_cut},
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
