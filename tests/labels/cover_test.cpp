// Cover labels in the PDF label sheets: one in front of every bureau
// group with its figures, none in front of the "NO BUREAU!" group, read
// back with poppler; without them the text of the PDF is as it always was.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "labfix.h"
#include "labrix/output/bundles.h"
#include "labrix/output/pdfout.h"
#include "pdffix.h"
#include "platform/datadir.h"

namespace {

// The names of the test's bureau list: G has none.
const char* testname(const char* key) {
  if (std::strcmp(key, "DL") == 0) return "FED. REP. OF GERMANY";
  if (std::strcmp(key, "3A") == 0) return "MONACO";
  return "";
}

class covers : public labels_test {
 protected:
  void SetUp() override {
    labels_test::SetUp();
    unsetenv("LBXPATH");
    datadirs_set({LBX_SOURCE_DIR "/data"});
    bundle_names(testname);
  }
  void TearDown() override {
    bundle_names(nullptr);
    datadirs_reset();
    labels_test::TearDown();
  }
};

// Three bureau groups, of one, three and one calls, and two calls without
// a bureau.  (The first three lines of a label hold its QSOs.)
void groupchain() {
  mixedchain();
  addcall("DL2XY", "DL", "04-JAN-24  1200  20M  SSB  59", "05-JAN-24  1200  20M  SSB  59");
  addcall("DL3ZZ", "DL", " ", " ", " ", "          Tnx QSO");
}

// The labels of groupchain with cover labels, in order.
const std::vector<std::string> grouplabels = {
    "3A MONACO 1 card, 3 QSOs",
    "Confirming QSO with: 3A2MD 01-APR-24 1111 6M FM 59 01-APR-24 1112 2M FM 59 01-APR-24 1113 70CM FM 59 Monaco "
    "calling",
    "DL FED. REP. OF GERMANY 3 cards, 3 QSOs",
    "Confirming QSO with: DL1ABC 02-JAN-24 1200 20M SSB 59",
    "Confirming QSO with: DL2XY 04-JAN-24 1200 20M SSB 59 05-JAN-24 1200 20M SSB 59",
    "Confirming QSO with: DL3ZZ Tnx QSO",
    "G 1 card, 1 QSO",
    "Confirming QSO with: G4XYZ 10-MAY-24 0900 80M SSB 57 He said \"73, GL\"",
    "Confirming QSO with: NO BUREAU! ******************************** No QSL bureaus exist or could be found for "
    "the following QSOs: ********************************",
    "Confirming QSO with: ZS6AA 03-FEB-24 1915 15M RTTY 599 05-FEB-24 2000 10M FT8 -10 Tnx for the new one!",
    "Confirming QSO with: XX9AA 14-MAR-24 0815 40M CW 599",
};

}  // namespace

TEST_F(covers, one_before_each_bureau_group_from_the_first_label) {
  groupchain();
  const sheet& l7160 = shippedsheets()[0];
  for (int first : {1, 4, 20}) {
    keys.script.clear();
    keys.type("\rYA" + std::to_string(first) + "\rY");
    EXPECT_EQ(wtpdf(), 0);
    EXPECT_EQ(keys.left(), 0u);
    pdfread r = readpdf("LABELS.PDF");
    std::map<std::pair<int, int>, std::string> want;
    for (std::size_t i = 0; i < grouplabels.size(); ++i) {
      int g = first - 1 + static_cast<int>(i);
      want[{g / l7160.per() + 1, g % l7160.per()}] = grouplabels[i];
    }
    EXPECT_EQ(bylabel(l7160, r.words), want) << "from " << first;
    EXPECT_EQ(r.pages, first == 20 ? 2 : 1);
  }
}

TEST_F(covers, the_country_key_stands_large) {
  addcall("DL1ABC", "DL", "02-JAN-24  1200  20M  SSB  59");
  keys.type("\rA\rY");
  EXPECT_EQ(wtpdf(), 0);
  std::vector<pdfword> w = readpdf("LABELS.PDF").words;
  ASSERT_GE(w.size(), 7u);
  ASSERT_EQ(w[0].text, "DL");
  ASSERT_EQ(w[6].text, "card,");  // after FED. REP. OF GERMANY 1
  EXPECT_GT(w[0].y1 - w[0].y0, 2.5 * (w[6].y1 - w[6].y0));
}

TEST_F(covers, without_cover_labels_the_text_is_as_before) {
  mixedchain();
  keys.type("\rA4\rN");
  EXPECT_EQ(wtpdf(), 0);
  EXPECT_EQ(keys.left(), 0u);
  golden("mixed-l7160-4.txt", pdftext("LABELS.PDF"));
}
