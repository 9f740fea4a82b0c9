// What each reader takes from its layout, over the fixture files and a few
// small cases of its own.
#include <string>
#include <vector>

#include "impfix.h"
#include "labrix/import/readers.h"

namespace {

using strings = std::vector<std::string>;

// Exactly 35 characters, the longest QSO line that comes through uncut. The label and
// line-delimited tests expect it back whole, so a limit one too low shows up here.
const std::string q35 = "14-MAR-24  0815  20M  CW   599 TNX!";

}  // namespace

TEST(readers, ct_label_file) {
  const strings want = {
      "DL1ABC|14-MAR-24  0815  20M  CW   599|15-MAR-24  0900  40M  SSB  59||     Tnx fer QSO",
      "K1AA   |" + q35 + "|second line|third line|fourth line",
      "ZS6ABCDEFGH|a line much longer than thirty-five|l2|l3|l4 [cut]",
      "W1AW|w1|w2|w3|w4",
      "|x1|x2|x3|x4",
      "G4XYZ|only one|two|| [short]",
  };
  std::string file = fixture("ct.lbl");
  EXPECT_EQ(parsed(rdimport_lines, file), want);
  // The same labels must come out whichever line ending the file uses, so both rewritten copies
  // are held against the one list.
  EXPECT_EQ(parsed(rdimport_lines, relined(file, "\n")), want) << "LF";
  EXPECT_EQ(parsed(rdimport_lines, relined(file, "\r")), want) << "lone CR";
}

TEST(readers, confirming_calls_as_written) {
  struct callcase {
    const char* line;
    const char* call;
    const char* flaws;
  };
  // The call is what follows the key words and any blanks, up to 11 characters. "VP2E/W1ABC/P" has
  // 12 and loses its P. "W1AW" with nine blanks and an x keeps seven of the blanks to fill the 11
  // and is flagged as cut, because the x lies beyond them. A form feed turns into a blank and is
  // flagged.
  const std::vector<callcase> cases = {
      {"Confirming QSO with:  DL1ABC", "DL1ABC", ""},
      {"Confirming QSO with:  dl1abc   ", "dl1abc   ", ""},  // trailing blanks stay
      {"Confirming QSO with:VP2E/W1ABC/P", "VP2E/W1ABC/", " [cut]"},
      {"Confirming QSO with:  W1AW         x", "W1AW       ", " [cut]"},
      {"Confirming QSO with:", "", ""},
      {"Confirming QSO with:    ", "", ""},
      {"Confirming QSO with: \f", " ", " [ctrl]"},
      {"Confirming QSO with W1AW", "W1AW", ""},
  };
  for (const auto& c : cases)
    for (impparse r : {rdimport_lines, rdown_lines})
      EXPECT_EQ(parsed(r, std::string(c.line) + "\n1\n2\n3\n4\n"), strings{std::string(c.call) + "|1|2|3|4" + c.flaws})
          << c.line;
}

TEST(readers, own_label_file_keeps_the_leading_blanks) {
  strings got = parsed(rdown_lines, fixture("ct.lbl"));
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0], "DL1ABC|  14-MAR-24  0815  20M  CW   599|   15-MAR-24  0900  40M  SSB  59| |     Tnx fer QSO");
  EXPECT_EQ(got[1], "K1AA   |" + q35 + "|second line|third line|fourth line");
}

TEST(readers, na_label_file) {
  EXPECT_EQ(parsed(rdna_lines, fixture("na.lbl")), (strings{
                                                       "DL1ABC| |14-Mar-24 0815 14MHz 2xCW 599| | ",
                                                       "K1AA| |15-Mar-24 0900 7MHz 2xSSB 59| | ",
                                                       "W1AW| | 1200 21MHz 2xFM | |  [missing]",
                                                       "ZS6ABCDEFGH| |2024-03-14 12345 144MHz 2xRTTY 5999| |  [cut]",
                                                       "G4XYZ| |16-Mar-24 2359 3MHz 2xCW 579| | ",
                                                   }));
}

TEST(readers, na_label_cases) {
  const std::string label = "K1AA 1-Jan\n2\n3\n4\n0900 7 CW 59\n6\n7\n8\n";
  struct nacase {
    const char* what;
    std::string bytes;
    strings want;
  };
  const std::vector<nacase> cases = {
      {"header only", "NA LABELS\n", {}},
      {"CR LF", relined("H\n" + label, "\r\n"), {"K1AA| |1-Jan 0900 7MHz 2xCW 59| | "}},
      {"trailing empty lines and a page end", "H\n" + label + "\n\n\f\n", {"K1AA| |1-Jan 0900 7MHz 2xCW 59| | "}},
      {"cut short before line 5",
       "H\n" + label + "W1AW 2-Jan\nx\n",
       {"K1AA| |1-Jan 0900 7MHz 2xCW 59| | ", "W1AW| |2-Jan| |  [short]"}},
      {"last label without lines 6 to 8",
       "H\nK1AA 1-Jan\n2\n3\n4\n0900 7 CW 59",
       {"K1AA| |1-Jan 0900 7MHz 2xCW 59| | "}},
      {"long line 1 of a later label",
       "H\n" + label + "W1AW 2-Jan " + std::string(60, 'z') + "\n2\n3\n4\n1000 14 FM 55\n",
       {"K1AA| |1-Jan 0900 7MHz 2xCW 59| | ", "W1AW| |2-Jan 1000 14MHz 2xFM 55| | "}},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(rdna_lines, c.bytes), c.want) << c.what;
}

TEST(readers, logeqf_label_file) {
  EXPECT_EQ(parsed(rdeqf_lines, fixture("eqf.lbl")),
            (strings{
                "DL1ABC| |14-03-2024 0815 14MHz 2xCW 599| |  Tnx fer QSO 73",
                "K1AA| |15-03-2024 0900 7MHz 2xSSB 59| |" + q35,
                "W1AW| |16-03-2024 1200 21MHz 2x 57| |fourth",
                "G4XYZ| |17-03-2024 2359 129MHz 2xRTTY | |q4 line [cut,missing]",
                "ZS6AA| |18-03-2024 0001 MHz 2xCW 599| | [missing,short]",
            }));
}

TEST(readers, logeqf_label_cases) {
  struct eqfcase {
    const char* what;
    std::string bytes;
    strings want;
  };
  // A line "QSO" opens a label, even as the last line of the file, where it gives an empty call
  // flagged short. The units "MHz" and "2x" are written even when their values are missing. The
  // call ends at the first blank of its line, so a leading blank makes it empty, and "MODE:CW" in
  // first place serves as both call and mode.
  const std::vector<eqfcase> cases = {
      {"key words missing", "QSO\nK1AA\nDATE:1 UTC:2 RST:3\nx\nq4\n", {"K1AA| |1 2 MHz 2x 3| |q4 [missing]"}},
      {"a trailing QSO line",
       "QSO\nK1AA MODE:CW MHz:7\nDATE:1 UTC:2 RST:3\nx\nq4\nQSO\n",
       {"K1AA| |1 2 7MHz 2xCW 3| |q4", "| |  MHz 2x | | [short]"}},
      {"call line begins with a blank: an empty call",
       "QSO\n N1EQ MODE:CW MHz:14\nDATE:1 UTC:2 RST:3\nx\nq4",
       {"| |1 2 14MHz 2xCW 3| |q4"}},
      {"line 1 up to its first blank is the call",
       "QSO\nMODE:CW MHz:7\nDATE:1 UTC:2 RST:3\nx\nq4",
       {"MODE:CW| |1 2 7MHz 2xCW 3| |q4"}},
      {"a 35-character line 1 does not shift",
       "QSO\nK1AA MODE:CW MHz:7 " + std::string(20, '-') + "\nDATE:1 UTC:2 RST:3\nx\nq4",
       {"K1AA| |1 2 7MHz 2xCW 3| |q4"}},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(rdeqf_lines, c.bytes), c.want) << c.what;
}

// A field over 35 characters is cut to 35 and flagged. A record whose quote is never closed is
// still returned, with its own flaw.
TEST(readers, comma_delimited_file) {
  EXPECT_EQ(parsed(generic1_lines, fixture("comma.csv")),
            (strings{
                "DL1ABC|14-MAR-24 0815 20M CW 599|  leading blanks kept||",
                "K1AA| | | | ",
                "W1AW|line one|line two| | ",
                "ZS6ABCDEFGH|12345678901234567890123456789012345|after long| |  [cut]",
                "G4XYZ|semicolon|blank sep|x| ",
                "VK2AB|unclosed field| | |  [unclosed]",
            }));
}

// Quotes inside a field are written singly, not doubled, so a quote closes the field when a comma
// or the line end follows it. In "He said "73, GL"" the comma comes after 73 and stays in the
// text, and of the last two quotes the first is text.
TEST(readers, comma_delimited_lines_as_labrix_writes_them) {
  EXPECT_EQ(parsed(generic1_lines, "\"G4XYZ\",\"a\",\"\",\"\",\"He said \"73, GL\"\"\r\n"),
            (strings{"G4XYZ|a|||He said \"73, GL\""}));
  EXPECT_EQ(parsed(generic1_lines, "\"K1A\",\"say \"hi\" now\",\"b\",\"c\",\"d\"\r\n"),
            (strings{"K1A|say \"hi\" now|b|c|d"}));
  EXPECT_EQ(parsed(generic1_lines, "\"\",\"a\",\"b\",\"c\",\"d\"\r\n"), (strings{"|a|b|c|d"}));
  // A sixth field is dropped without a flaw.
  EXPECT_EQ(parsed(generic1_lines, "\"K1A\",\"a\",\"b\",\"c\",\"d\",\"e\"\r\n"), (strings{"K1A|a|b|c|d"}));
}

TEST(readers, line_delimited_file) {
  std::string file = fixture("lines.txt");
  // An empty line inside a record holds its place as an empty QSO line and does not end the
  // record. W1AW runs out after one line, so the rest are empty and it is flagged short.
  const strings want = {
      "DL1ABC|14-MAR-24 0815 20M CW 599||third|  fourth kept",
      "K1AA|" + q35 + "|b|c|d",
      "W1AW|only one||| [short]",
  };
  EXPECT_EQ(parsed(generic2_lines, file), want);
  EXPECT_EQ(parsed(generic2_lines, relined(file, "\n")), want) << "LF";
}

TEST(readers, files_without_any_label) {
  const std::string prose = fixture("prose.txt");
  // These two readers go by line position rather than by key words, so they are tried on input
  // with no text at all: blank lines, a page end and the DOS end-of-file character.
  const std::string blank = "\r\n\r\n   \r\n\f\r\n\x1a";
  EXPECT_EQ(parsed(rdimport_lines, prose), strings{});
  EXPECT_EQ(parsed(rdeqf_lines, prose), strings{});
  EXPECT_EQ(parsed(generic1_lines, prose), strings{});
  EXPECT_EQ(parsed(rdna_lines, blank), strings{});
  EXPECT_EQ(parsed(generic2_lines, blank), strings{});
  // Empty input must give no call from any of the six readers, not one empty call.
  for (impparse r : {rdimport_lines, rdown_lines, rdeqf_lines, rdna_lines, generic1_lines, generic2_lines})
    EXPECT_EQ(parse_bytes(r, "").size(), 0u);
}
