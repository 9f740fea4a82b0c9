// Files that LABRIX writes come back into the same calls and QSO lines:
// the label file, the comma-delimited file and the data file.
#include <cstdio>
#include <string>
#include <vector>

#include "impfix.h"
#include "labrix/datafile/datafile.h"
#include "labrix/import/import.h"
#include "labrix/output/comdel.h"
#include "labrix/output/labels.h"
#include "toolkit/colours.h"
#include "toolkit/windows.h"

namespace {

using strings = std::vector<std::string>;

const std::string q35 = "14-MAR-24  0815  20M  CW   599 TNX!";
const std::string stars = "********************************";

// Calls with a bureau and without, an empty call (the entry form stores
// one), full-width and blank-led lines, empty lines and quotes.
void fillchain() {
  storecall("DL1ABC", "14-MAR-24  0815  20M  CW   599", q35.c_str(), "", "     Tnx fer QSO");
  storecall("K1AA", " ", "a", "b", "c");
  storecall("G4XYZ", "10-MAY-24  0900  80M  SSB  57", "", "", "He said \"73, GL\"");
  storecall("ZS6AA", "  leading", "", "", "");
  storecall("XX9AA", q35.c_str(), q35.c_str(), q35.c_str(), q35.c_str());
  storecall("", "no call typed", "", "", "");
}

// The calls of fillchain in the order of the label walk: by country, the
// separator before those without a bureau.
struct rec {
  std::string call, q1, q2, q3, q4;
};
std::vector<rec> walk() {
  return {
      {"DL1ABC", "14-MAR-24  0815  20M  CW   599", q35, "", "     Tnx fer QSO"},
      {"G4XYZ", "10-MAY-24  0900  80M  SSB  57", "", "", "He said \"73, GL\""},
      {"K1AA", " ", "a", "b", "c"},
      {"NO BUREAU!", stars, "No QSL bureaus exist or could be", "found for the following QSOs:", stars},
      {"ZS6AA", "  leading", "", "", ""},
      {"", "no call typed", "", "", ""},
      {"XX9AA", q35, q35, q35, q35},
  };
}

// A label file as LABRIX writes it.
std::string labelfile() {
  std::string s;
  for (const rec& r : walk())
    s += "Confirming QSO with:  " + r.call + "\r\n" + r.q1 + "\r\n" + r.q2 + "\r\n" + r.q3 + "\r\n" + r.q4 + "\r\n\r\n";
  return s;
}

// A comma-delimited file as LABRIX writes it.
std::string commafile() {
  std::string s;
  for (const rec& r : walk())
    s += "\"" + r.call + "\",\"" + r.q1 + "\",\"" + r.q2 + "\",\"" + r.q3 + "\",\"" + r.q4 + "\"\r\n";
  return s;
}

// Forgets the chain, as a new run would start.
void newrun() {
  chain_reset();
  initchn();
  mksep();
}

// Writes the chain with a writer of the label output into a file.
void written(int (*writer)(std::FILE*), const char* name) {
  define_w(0, 15, 4, 65, 6, sclr.it, sclr.ib);
  open_w(0);
  std::FILE* f = std::fopen(name, "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(writer(f), 0);
  std::fclose(f);
  close_w(0);
}

}  // namespace

TEST_F(import_test, label_file_comes_back_whole) {
  fillchain();
  const strings want = chaindump();
  write_file("OWN.LBL", labelfile());
  newrun();
  keys.type("OWN.LBL\r");
  EXPECT_EQ(imprd(5), 0);
  EXPECT_EQ(chaindump(), want);
  EXPECT_EQ(keys.left(), 0u);  // no warning: nothing was damaged

  // The real writer gives the same bytes.
  written(wtlabel, "AGAIN.LBL");
  EXPECT_EQ(read_file("AGAIN.LBL"), labelfile());
}

TEST_F(import_test, label_file_as_ct_loses_the_leading_blanks_of_three_lines) {
  write_file("OWN.LBL", labelfile());
  keys.type("OWN.LBL\r");
  EXPECT_EQ(imprd(0), 0);
  strings got = chaindump();
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[2], "K1AA||a|b|c|K");
  EXPECT_EQ(got[3], "ZS6AA|leading||||^ZS");
  EXPECT_EQ(got[0], "DL1ABC|14-MAR-24  0815  20M  CW   599|" + q35 + "||     Tnx fer QSO|DL");
}

TEST_F(import_test, comma_delimited_file_comes_back_with_the_separator_as_a_call) {
  fillchain();
  storecall("NO BUREAU!", stars.c_str(), "No QSL bureaus exist or could be",
            "found for the following QSOs:", stars.c_str());
  const strings want = chaindump();
  newrun();
  write_file("OWN.CSV", commafile());
  keys.type("OWN.CSV\rC");
  EXPECT_EQ(imprd(3), 0);
  EXPECT_EQ(chaindump(), want);
  EXPECT_EQ(keys.left(), 0u);

  newrun();
  fillchain();
  written(wtcomdel, "AGAIN.CSV");
  EXPECT_EQ(read_file("AGAIN.CSV"), commafile());
}

TEST_F(import_test, data_file_comes_back_whole) {
  fillchain();
  const strings want = chaindump();
  write_file("OTHER.DAT", chainimages());
  newrun();
  keys.type("OTHER.DAT\r");
  EXPECT_EQ(imprd(4), 0);
  EXPECT_EQ(chaindump(), want);
  EXPECT_EQ(keys.left(), 0u);
}
