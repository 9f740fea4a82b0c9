// Reading a QSO line back into its QSO: the layouts LABRIX composes, and
// the lines it must leave alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "labrix/chain/bandmode.h"
#include "labrix/chain/qsoline.h"

namespace {

// A QSO as text: "YYYY-MM-DD HH:MM BAND MODE RST", or "-" for no QSO.
std::string readback(const std::string& line, int thisyear = 2026) {
  qsoread q;
  if (!readqso(line, thisyear, q)) return "-";
  char s[64];
  std::snprintf(s, sizeof s, "%04d-%02d-%02d %02d:%02d %s %s %s", q.year, q.month, q.day, q.hour, q.minute,
                std::string(q.band->name).c_str(), std::string(q.mode->name).c_str(), q.rst);
  return s;
}

}  // namespace

TEST(qsoline, reads_the_layouts_labrix_composes) {
  struct tcase {
    const char* line;
    const char* qso;
  };
  const std::vector<tcase> cases = {
      {"5  JAN 24 1234Z 14MHz  2xCW  599", "2024-01-05 12:34 20M CW 599"},
      {"12 FEB 24 2130Z 21MHz  2xSSB 59   ", "2024-02-12 21:30 15M SSB 59"},
      {"29 FEB 24 0000Z 0.136MHz 2xFT4 -10", "2024-02-29 00:00 2190M FT4 -10"},
      {"1  DEC 99 2359Z 10368MHz 2xDMR", "1999-12-01 23:59 3CM DMR "},
      {"05 JAN 26 1234Z 3.7MHz 2xUSB 59", "2026-01-05 12:34 80M USB 59"},   // typed: a day with its zero, 3.7 MHz
      {"5  JAN 27 1234Z 14MHz  2xCW  599", "1927-01-05 12:34 20M CW 599"},  // the year not after this one
      {"12-Mar-24 1234 14MHz 2xCW 599", "2024-03-12 12:34 20M CW 599"},     // LOG-EQF and NA
      {"2024-03-12 08:15 7MHz 2xSSB 5NN", "2024-03-12 08:15 40M SSB 5NN"},
      {"20240312 0815 144MHz 2xcont 599+", "2024-03-12 08:15 2M CONTESTI 599+"},
  };
  for (const auto& c : cases) EXPECT_EQ(readback(c.line), c.qso) << c.line;
}

TEST(qsoline, leaves_every_other_line_alone) {
  for (const char* line : {
           "", "           TNX FB QSO", "via EA5XYZ",
           "20-JAN-24  1315  20M  SSB  59",      // a CT label's line
           "5 JAN 24 1234Z 14MHz  2xCW  599",    // a blank short of the layout
           "5  jan 24 1234Z 14MHz  2xCW  599",   // the form writes capitals
           "31 APR 24 1234Z 14MHz  2xCW  599",   // no such day
           "29 FEB 23 1234Z 14MHz  2xCW  599",   // not a leap year
           "5  JAN 24 2460Z 14MHz  2xCW  599",   // no such time
           "5  JAN 24 1234Z 100MHz 2xCW  599",   // in no band
           "5  JAN 24 1234Z 14MHz  2xXYZ 599",   // a mode the table does not know
           "5  JAN 24 1234Z 14MHz  2x    599",   // no mode
           "14-03-2024 0815 14MHz 2xCW 599",     // day and month could be either way round
           "12-Mar-24 1234 14MHz 2xCW 59999",    // a report too long
           " 5  JAN 24 1234Z 14MHz  2xCW  599",  // indented
       })
    EXPECT_EQ(readback(line), "-") << line;
}

TEST(bandmode, every_figure_and_card_reads_back_to_its_row) {
  for (const bandrow& b : bandtable()) EXPECT_EQ(bandoffig(b.fig), &b) << b.fig;
  for (const moderow& m : modetable()) {
    const moderow* back = modeofcard(m.card);
    ASSERT_NE(back, nullptr) << m.card;
    EXPECT_STREQ(back->card, m.card);
    if (!m.mode.empty()) {
      EXPECT_NE(modenamed(m.mode), nullptr) << m.name << " under " << m.mode;
    }
  }
}
