/*
 * Sets the fields of one QSO row by hand, has xferqso build the label line from them, and compares
 * it with the expected text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "labrix/entry/entry.h"

namespace {

struct qsocase {
  const char* what;
  int row;
  const char* fields[7];  // DAY MTH YR UTC MHz MODE RST
  const char* line;
};

// Short DAY, MTH, MHz and MODE values are filled with blanks to keep the columns in line, but an
// empty MTH, MHz or MODE gets none, as "DAY alone" shows. Without a DAY the whole line is one
// blank.
const qsocase cases[] = {
    {"two-letter mode, short day",
     1,
     {"5", "JAN", "92", "1234", "14", "CW", "599"},
     "5  JAN 92 1234Z 14MHz  2xCW  599"},
    {"one-digit band, three-letter mode",
     2,
     {"15", "DEC", "91", "1234", "7", "SSB", "59"},
     "15 DEC 91 1234Z 7MHz   2xSSB 59"},
    {"every field at full width",
     3,
     {"3", "6", "92", "1234", "144", "RTTY", "579"},
     "3  6   92 1234Z 144MHz 2xRTTY 579"},
    {"DAY alone", 2, {"5", "", "", "", "", "", ""}, "5    Z MHz 2x "},
    {"empty DAY drops the row", 1, {"", "JAN", "92", "1234", "14", "CW", "599"}, " "},
    {"nothing typed", 3, {"", "", "", "", "", "", ""}, " "},
    {"longest line", 1, {"31", "DEC", "99", "2359", "144", "RTTY", "599"}, "31 DEC 99 2359Z 144MHz 2xRTTY 599"},
};

void PrintTo(const qsocase& c, std::ostream* os) { *os << c.what; }

class xferqso_case : public ::testing::TestWithParam<qsocase> {};

TEST_P(xferqso_case, builds_the_label_line) {
  const qsocase& c = GetParam();
  for (auto& buf : eqso) std::strcpy(buf, "XX");  // other rows must not leak in
  // Row 1 starts at eqso 1, row 2 at 8 and row 3 at 15.
  for (int i = 0; i < 7; ++i) std::strcpy(eqso[7 * c.row - 6 + i], c.fields[i]);
  char line[36];
  // With this filling, a missing end of string would show as trailing # characters.
  std::memset(line, '#', sizeof line);
  xferqso(line, c.row);
  EXPECT_STREQ(line, c.line) << c.what;
  EXPECT_LE(std::strlen(line), 33u);
}

INSTANTIATE_TEST_SUITE_P(rows, xferqso_case, ::testing::ValuesIn(cases));

}  // namespace
