// The list of calls through the headless console: its rows and headings,
// the moves, find, the jumps between bureaus, the label window and the
// removal of labels.
#include <cstring>
#include <string>
#include <vector>

#include "labrix/app/frame.h"
#include "labrix/bureau/bureau.h"
#include "labrix/chain/chain.h"
#include "labrix/datafile/datafile.h"
#include "labrix/listing/listing.h"
#include "support/harness.h"

namespace {

const char* const bureaulist =
    "*Germany: DL,DA,DJ,DK;\n"
    "*England: G,M;\n"
    "*United States: K,N,W;\n"
    "South Africa: ZS;\n";

class listing_test : public chain_fixture {
 protected:
  void SetUp() override {
    chain_fixture::SetUp();
    write_file("BUREAU.LST", bureaulist);
    numpx = maketbl();
    dfmatch();
  }

  // Runs the list until the keys run out.
  void run(const std::string& text) {
    keys.type(text);
    EXPECT_TRUE(runs_out([] { listcalls(); }));
  }
  void run(std::initializer_list<int> words) {
    keys.press(words);
    EXPECT_TRUE(runs_out([] { listcalls(); }));
  }

  // The row of the list (from 0) that is highlighted, -1 for none.
  static int lit() {
    for (int i = 0; i < list_rows; ++i)
      if (cell_attr(2, list_top + i) == attr(sclr.bk, sclr.tx) || cell_attr(2, list_top + i) == attr(sclr.eb, sclr.et))
        return i;
    return -1;
  }
  // The text of list row i, the blanks around it cut.
  static std::string row(int i) { return trimmed(list_top + i); }

  scratch_dir dir;
};

// A small chain: two bureaus and two calls without one.
void smallchain() {
  storecall("DL1ABC", " ", "12 MAR 24 0815Z 14MHz 2xCW  599", "13 MAR 24 0900Z  7MHz 2xSSB 59", "   Tnx fer QSO");
  storecall("DK2XY", "01 JAN 25 1200Z 21MHz 2xFT8 -10");
  storecall("K1AA", "", "", "", "   via W1AW");
  storecall("ZS6X", "02 FEB 25 1300Z 14MHz 2xCW  579");
  storecall("9Z9ZZ", "03 MAR 25 1400Z 14MHz 2xCW  559");
}

TEST_F(listing_test, rows_headings_and_totals) {
  smallchain();
  run("");
  std::printf("%s\n", screen_dump().c_str());
}

}  // namespace
