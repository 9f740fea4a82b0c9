// The country key of a call, from a table loaded through maketbl.
#include <string>

#include "bureau/bureau_test.h"
#include "labrix/bureau/lookup.h"

namespace {

struct callcase {
  const char* call;
  const char* key;
};

const char* const lookup_list =
    "*GERMANY: DL,DA,DJ,DK;\n"
    "*USA: K,W,N;\n"
    "HAWAII: KH6,KH7;\n"
    "*ITU HQ: 4U1ITU;\n"
    "*EIGHT: E8,ABCDEFGH;\n"
    "*AB: AB;\n";

const callcase callcases[] = {
    {"DL1ABC", "DL"},     {"DA0XYZ", "DL"},     {"KH6XYZ", "^KH6"},   {"KH7A", "^KH6"},  {"K1ABC", "K"},
    {"W9ABC", "K"},       {"W9ABC/P", "K"},     {"W9ABC/4", "K"},     {"W9ABC/M", "K"},  {"W9ABC/A", "K"},
    {"KH6XYZ/P", "^KH6"}, {"W9ABC/MM", "^^^"},  {"W9ABC/QRP", "^^^"}, {"W9ABC/", "^^^"}, {"W9ABC/KH6", "^^^"},
    {"DL/W9ABC", "^^^"},  {"KH6/W9ABC", "^^^"}, {"W9ABC/X", "^^^"},   {"W/", "^^^"},     {"/P", "^^^"},
    {"4U1ITU", "4U1ITU"}, {"4U1ABC", "^^^"},    {"ZS6ABC", "^^^"},    {"", "^^^"},       {"dl1abc", "^^^"},
    {"K", "K"},           {"KH", "K"},          {"ABCDEFGH", "E8"},   {"ABCDEFG", "AB"}, {"ABCDEFGHIJ", "AB"},
    {"ABCDEFGH/P", "AB"}, {"N0ABC/0", "K"},
};

TEST_F(bureau_test, calls_get_the_key_of_the_longest_prefix) {
  ASSERT_EQ(load(lookup_list).size(), 13u);
  for (const callcase& c : callcases) EXPECT_STREQ(findcty(c.call), c.key) << c.call;
}

TEST_F(bureau_test, empty_table_gives_no_country) {
  ASSERT_EQ(load("; nothing but a comment\n").size(), 0u);
  for (const callcase& c : callcases) EXPECT_STREQ(findcty(c.call), "^^^") << c.call;
}

// A prefix listed for two countries goes to the one listed first.
TEST_F(bureau_test, prefix_listed_twice) {
  load("*B: BB,QQ;\n*A: AA,QQ;\nC: CC,QQ,Q;\n");
  EXPECT_STREQ(findcty("QQ1ABC"), "BB");
  EXPECT_STREQ(findcty("Q1ABC"), "^CC");
  load("C: CC,QQ;\n*B: BB,QQ;\n");
  EXPECT_STREQ(findcty("QQ1ABC"), "^CC");
}

// pxcmp finds every entry of a large table and nothing between them.
TEST_F(bureau_test, pxcmp_finds_exact_prefixes_only) {
  std::string text;
  for (int i = 0; i < 2000; i += 2) text += "*C" + std::to_string(i) + ": P" + std::to_string(i) + ";\n";
  ASSERT_EQ(load(text).size(), 1000u);
  for (int i = 0; i < 2000; ++i) {
    const cpx* e = pxcmp(("P" + std::to_string(i)).c_str());
    if (i % 2 == 0) {
      ASSERT_NE(e, nullptr) << i;
      EXPECT_EQ(std::string(e->dpx), "P" + std::to_string(i));
    } else {
      EXPECT_EQ(e, nullptr) << i;
    }
  }
  EXPECT_EQ(pxcmp(""), nullptr);
  EXPECT_EQ(pxcmp("P"), nullptr);
  EXPECT_EQ(pxcmp("ZZZ"), nullptr);
}

// A table set by hand (as tests and tools do) is searched as it stands:
// another table of the same size, or fewer entries of the same one.
TEST_F(bureau_test, a_table_set_by_hand_is_searched_as_it_stands) {
  cpx one[] = {{"DL", "DL"}, {"K", "K"}};
  cpx two[] = {{"G", "G"}, {"W", "K"}};
  {
    prefix_table t(one);
    EXPECT_STREQ(findcty("DL1ABC"), "DL");
    EXPECT_STREQ(findcty("K1ABC"), "K");
    settable(one, 1);
    EXPECT_STREQ(findcty("K1ABC"), "^^^");
  }
  prefix_table t(two);
  EXPECT_STREQ(findcty("DL1ABC"), "^^^");
  EXPECT_STREQ(findcty("G4XYZ"), "G");
  EXPECT_STREQ(findcty("W9ABC"), "K");
}

}  // namespace
