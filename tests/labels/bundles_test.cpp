// The bundles for the bureau: the cover labels of the PDF label sheets
// (one in front of every bureau group with its figures, none in front of
// the "NO BUREAU!" group, read back with poppler; without them the text of
// the PDF is as it always was) and the packing list, on paper and on the
// screen.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "labfix.h"
#include "labrix/listing/listing.h"
#include "labrix/output/bundles.h"
#include "labrix/output/packing.h"
#include "labrix/output/pdf.h"
#include "pdffix.h"
#include "platform/datadir.h"
#include "toolkit/colours.h"

namespace {

// The names of the test's bureau list: G has none.
const char* testname(const char* key) {
  if (std::strcmp(key, "DL") == 0) return "Fed. Rep. of Germany";
  if (std::strcmp(key, "3A") == 0) return "Monaco";
  if (std::strcmp(key, "WWWWWW") == 0) return "WWWWWWWWWW WWWWWWWWWW WWWWWWWWWW WWWWWWWWWW";
  return "";
}

class bundles_test : public labels_test {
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

  // Runs the packing list with the keys typed, until they run out.
  void packrun(const std::string& typed) {
    keys.type(typed);
    ASSERT_TRUE(runs_out(packlist));
  }
};

// Three bureau groups, of one, four and one calls, and two calls without
// a bureau.  (A QSO is a label line that begins with a digit after blanks;
// the fourth line holds one in DL4QQ's label.)
void groupchain() {
  mixedchain();
  addcall("DL2XY", "DL", "04-JAN-24  1200  20M  SSB  59", "05-JAN-24  1200  20M  SSB  59");
  addcall("DL3ZZ", "DL", " ", " ", " ", "          Tnx QSO");
  addcall("DL4QQ", "DL", "", "07-JAN-24  0700  80M  CW   579", "", "  08-JAN-24  0800  80M  CW   599");
}

// The labels of groupchain with cover labels, in order.
const std::vector<std::string> grouplabels = {
    "3A Monaco 1 card, 3 QSOs",
    "Confirming QSO with: 3A2MD 01-APR-24 1111 6M FM 59 01-APR-24 1112 2M FM 59 01-APR-24 1113 70CM FM 59 Monaco "
    "calling",
    "DL Fed. Rep. of Germany 4 cards, 5 QSOs",
    "Confirming QSO with: DL1ABC 02-JAN-24 1200 20M SSB 59",
    "Confirming QSO with: DL2XY 04-JAN-24 1200 20M SSB 59 05-JAN-24 1200 20M SSB 59",
    "Confirming QSO with: DL3ZZ Tnx QSO",
    "Confirming QSO with: DL4QQ 07-JAN-24 0700 80M CW 579 08-JAN-24 0800 80M CW 599",
    "G 1 card, 1 QSO",
    "Confirming QSO with: G4XYZ 10-MAY-24 0900 80M SSB 57 He said \"73, GL\"",
    "Confirming QSO with: NO BUREAU! ******************************** No QSL bureaus exist or could be found for "
    "the following QSOs: ********************************",
    "Confirming QSO with: ZS6AA 03-FEB-24 1915 15M RTTY 599 05-FEB-24 2000 10M FT8 -10 Tnx for the new one!",
    "Confirming QSO with: XX9AA 14-MAR-24 0815 40M CW 599",
};

}  // namespace

TEST_F(bundles_test, one_before_each_bureau_group_from_the_first_label) {
  groupchain();
  const sheet l7160 = shippedsheets()[0];
  for (int first : {1, 4, 20}) {
    keys.script.clear();
    keys.type("\rYA" + std::to_string(first) + "\rY ");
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

TEST_F(bundles_test, the_country_key_stands_large) {
  addcall("DL1ABC", "DL", "02-JAN-24  1200  20M  SSB  59");
  keys.type("\rA\rY");
  ASSERT_TRUE(runs_out(wtpdf));
  EXPECT_EQ(trimmed(4), "2 labels written to LABELS.PDF");  // the cover label counted
  keys.type("\rYA\rY ");
  EXPECT_EQ(wtpdf(), 0);
  EXPECT_EQ(keys.left(), 0u);
  std::vector<pdfword> w = readpdf("LABELS.PDF").words;
  ASSERT_GE(w.size(), 7u);
  ASSERT_EQ(w[0].text, "DL");
  ASSERT_EQ(w[6].text, "card,");  // after Fed. Rep. of Germany 1
  EXPECT_GT(w[0].y1 - w[0].y0, 2.5 * (w[6].y1 - w[6].y0));
}

TEST_F(bundles_test, the_widest_cover_label_stays_inside_its_label_on_every_sheet) {
  addcall("WWWWWW", "WWWWWW", "01-JAN-24", "02-JAN-24", "03-JAN-24", "04-JAN-24");
  bundles b = chainbundles();
  for (const sheet& s : shippedsheets()) {
    std::FILE* f = std::fopen("T.PDF", "wb");
    ASSERT_EQ(wtsheets(f, s, 1, &b), "") << s.name;
    std::fclose(f);
    auto labels = bylabel(s, readpdf("T.PDF").words);
    EXPECT_EQ(labels.count(std::make_pair(1, -1)), 0u) << s.name;  // no word outside a label
    // The name cut to the 34 characters of a label line.
    EXPECT_EQ(labels[std::make_pair(1, 0)], "WWWWWW WWWWWWWWWW WWWWWWWWWW WWWWWWWWWW W 1 card, 4 QSOs") << s.name;
  }
}

TEST_F(bundles_test, without_cover_labels_the_text_is_as_before) {
  mixedchain();
  keys.type("\rA4\rN ");
  EXPECT_EQ(wtpdf(), 0);
  EXPECT_EQ(keys.left(), 0u);
  golden("mixed-l7160-4.txt", pdftext("LABELS.PDF"));
}

namespace {

// The words of a line, one blank between them.
std::string words(const std::string& line) {
  std::istringstream in(line);
  std::string out;
  for (std::string w; in >> w;) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The lines pdftotext lays out, as their words; the empty ones and the
// page ends left out.
std::vector<std::string> textlines(const std::string& path) {
  std::vector<std::string> out;
  std::istringstream in(pdftext(path));
  for (std::string l; std::getline(in, l);)
    if (std::string w = words(l); !w.empty()) out.push_back(w);
  return out;
}

}  // namespace

TEST_F(bundles_test, packing_list_rows_and_totals_on_paper_and_screen) {
  groupchain();
  keys.type("\r");
  ASSERT_TRUE(runs_out(packlist));
  const std::vector<std::string> rows = {
      "Key     Country                             Cards     QSOs",
      "3A      Monaco                                  1        3",
      "DL      Fed. Rep. of Germany                    4        5",
      "G                                               1        1",
  };
  const std::string total = "Total, 3 bureaus                                6        9";
  const std::string loose = "Cards without a bureau (NO BUREAU!)             2        3";
  EXPECT_EQ(trimmed(2), "PACKING LIST");
  EXPECT_EQ(trimmed(3), "Written to PACKING.PDF");
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(screen_text(12, 5 + static_cast<int>(i), 58), rows[i]);
  EXPECT_EQ(trimmed(9), "");
  EXPECT_EQ(screen_text(12, 21, 58), total);
  EXPECT_EQ(screen_text(12, 22, 58), loose);
  EXPECT_EQ(trimmed(24), "Press <ESC> to return.");

  pdfread r = readpdf("PACKING.PDF");
  EXPECT_EQ(r.pages, 1);
  EXPECT_NEAR(r.pw, a4_w, 0.01);
  EXPECT_NEAR(r.ph, a4_h, 0.01);
  std::vector<std::string> want = {"LABRIX PACKING LIST"};
  for (const std::string& row : rows) want.push_back(words(row));
  want.push_back(words(total));
  want.push_back(words(loose));
  EXPECT_EQ(textlines("PACKING.PDF"), want);

  // Keys that move nothing beep; ESC returns.
  keys.bells = 0;
  keys.type("\rY");
  keys.press({pckey::down, pckey::pgup});
  keys.type("x\x1b");
  EXPECT_EQ(packlist(), 0);
  EXPECT_EQ(keys.left(), 0u);
  EXPECT_EQ(keys.bells, 3);
}

TEST_F(bundles_test, packing_list_of_calls_without_a_bureau_has_no_rows) {
  addcall("XX9AA", "^^^", "14-MAR-24  0815  40M  CW   599");
  keys.type("LIST.PDF\r\x1b");
  EXPECT_EQ(packlist(), 0);
  EXPECT_EQ(keys.left(), 0u);
  EXPECT_EQ(textlines("LIST.PDF"),
            (std::vector<std::string>{"LABRIX PACKING LIST", "Key Country Cards QSOs", "Total, 0 bureaus 0 0",
                                      "Cards without a bureau (NO BUREAU!) 1 1"}));
}

TEST_F(bundles_test, packing_list_of_an_empty_chain_is_a_message) {
  ASSERT_TRUE(runs_out(packlist));
  EXPECT_EQ(trimmed(8), "PACKING LIST");
  EXPECT_EQ(trimmed(10), "There are no calls, so there is nothing to pack.");
  EXPECT_EQ(trimmed(12), "Press any key to continue.");
  EXPECT_EQ(cell_attr(15, 8), attr(sclr.et, sclr.eb));
  EXPECT_EQ(keys.bells, 1);
  keys.type(" ");
  EXPECT_EQ(packlist(), 0);
  EXPECT_EQ(keys.left(), 0u);
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST_F(bundles_test, packing_list_name_and_overwrite_as_for_the_label_file) {
  groupchain();
  write_file("PACKING.PDF", "old");
  packrun("");
  EXPECT_EQ(trimmed(9), "Enter name of packing list PDF file (<ENTER> for PACKING.PDF).");
  keys.type("\x1b");  // ESC at the name
  EXPECT_EQ(packlist(), 0);
  keys.type("\rN\x1b");  // the overwrite refused, then ESC
  EXPECT_EQ(packlist(), 0);
  EXPECT_EQ(keys.left(), 0u);
  EXPECT_EQ(read_file("PACKING.PDF"), "old");
  keys.type("\rY\x1b");
  EXPECT_EQ(packlist(), 0);
  EXPECT_EQ(textlines("PACKING.PDF").size(), 7u);
}

TEST_F(bundles_test, packing_list_over_pages_and_screens) {
  // 120 bureaus, keys B000 to B119, with 1 to 3 calls each.
  long cards = 0;
  for (int k = 0; k < 120; ++k) {
    char key[8];
    std::snprintf(key, sizeof key, "B%03d", k);
    for (int i = 0; i <= k % 3; ++i, ++cards)
      addcall((std::string(key) + "X" + std::to_string(i)).c_str(), key, "01-JAN-24");
  }
  packrun("\r");
  EXPECT_EQ(trimmed(24), "Press <PgUp>, <PgDn> or the arrows for more rows, <ESC> to return.");
  EXPECT_EQ(trimmed(6), "B000                                            1        1");
  EXPECT_EQ(trimmed(19), "B013                                            2        2");
  keys.type("\rY");
  keys.press({pckey::pgdn, pckey::down});
  packrun("");
  EXPECT_EQ(trimmed(6), "B015                                            1        1");
  keys.type("\rY");
  keys.press({pckey::end});
  packrun("");
  EXPECT_EQ(trimmed(19), "B119                                            3        3");
  keys.bells = 0;
  keys.type("\rY");
  keys.press({pckey::end, pckey::pgdn, pckey::home, pckey::up});
  packrun("");
  EXPECT_EQ(trimmed(6), "B000                                            1        1");
  EXPECT_EQ(keys.bells, 2);
  EXPECT_EQ(trimmed(21), "Total, 120 bureaus                            " + std::to_string(cards) + "      " +
                             std::to_string(cards));

  pdfread r = readpdf("PACKING.PDF");
  ASSERT_GT(r.pages, 1);
  std::vector<std::string> lines = textlines("PACKING.PDF");
  std::vector<std::string> keysseen;
  int titles = 0;
  for (const std::string& l : lines) {
    if (l.rfind("LABRIX PACKING LIST (page ", 0) == 0) ++titles;
    if (l[0] == 'B') keysseen.push_back(l.substr(0, 4));
  }
  EXPECT_EQ(titles, r.pages);
  ASSERT_EQ(keysseen.size(), 120u);
  for (int k = 0; k < 120; ++k)
    EXPECT_EQ(keysseen[static_cast<std::size_t>(k)], "B" +
                                                         std::string(k < 10    ? "00"
                                                                     : k < 100 ? "0"
                                                                               : "") +
                                                         std::to_string(k));
  EXPECT_EQ(lines[lines.size() - 2].substr(0, 18), "Total, 120 bureaus");
}

TEST_F(bundles_test, packing_list_on_letter_where_the_locale_says_so) {
  // A locale of the paper alone, US Letter, made for the test.
  write_file("paper", "LC_PAPER\nheight 279\nwidth 216\nEND LC_PAPER\n");
  std::filesystem::create_directory("loc");
  // localedef warns of the categories the source lacks and says so in
  // its exit status; what tells is the locale it made.
  [[maybe_unused]] int status = std::system("localedef -c -i ./paper -f UTF-8 loc/letter >/dev/null 2>&1");
  if (!std::filesystem::exists("loc/letter/LC_PAPER")) GTEST_SKIP() << "localedef could not make a locale";
  setenv("LOCPATH", std::filesystem::absolute("loc").c_str(), 1);
  ASSERT_NE(std::setlocale(LC_PAPER, "letter"), nullptr);
  groupchain();
  keys.type("\r\x1b");
  EXPECT_EQ(packlist(), 0);
  std::setlocale(LC_PAPER, "C");
  unsetenv("LOCPATH");
  pdfread r = readpdf("PACKING.PDF");
  EXPECT_NEAR(r.pw, letter_w, 0.01);
  EXPECT_NEAR(r.ph, letter_h, 0.01);
}

TEST_F(bundles_test, F6_on_the_list_of_calls_makes_the_packing_list) {
  groupchain();
  keys.press({pckey::f1 + 0x500});
  keys.type("\r");
  ASSERT_TRUE(runs_out(listcalls));
  EXPECT_EQ(trimmed(2), "PACKING LIST");
  keys.script.clear();
  keys.press({pckey::f1 + 0x500});
  keys.type("\rY\x1b");  // the name, the overwrite, ESC from the packing list: the list again
  ASSERT_TRUE(runs_out(listcalls));
  EXPECT_NE(screen_row(24).find("F6 packing"), std::string::npos);
  EXPECT_EQ(textlines("PACKING.PDF").size(), 7u);
}
