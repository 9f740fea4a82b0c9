// The bureau list reader: line rules, the table it builds, its limits
// and where it finds the file.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bureau/bureau_test.h"
#include "platform/linesrc.h"

namespace {

using list = std::vector<std::string>;
const list screen{"SCREEN"};

struct linecase {
  const char* name;
  std::string text;
  list want;
};

const linecase linecases[] = {
    {"marked line", "*GERMANY: DL,DA,DB;\n", {"DA=DL", "DB=DL", "DL=DL"}},
    {"unmarked line", "FRANCE: F,TM;\n", {"F=^F", "TM=^F"}},
    {"lower case", "*germany: dl,da;\n", {"DA=DL", "DL=DL"}},
    {"no colon", "GERMANY DL,DA;\n", screen},
    {"space inside the list", "*GERMANY: DL, DA;\n", screen},
    {"no semicolon", "*GERMANY: DL,DA\n", {"DA=DL", "DL=DL"}},
    {"no semicolon, rest after a blank ignored", "*GERMANY: DL,DA DK\n", {"DA=DL", "DL=DL"}},
    {"no semicolon, rest after a tab ignored", "*GERMANY: DL,DA\tDK-!\n", {"DA=DL", "DL=DL"}},
    {"empty pieces", "*GERMANY: DL,,DA,;\n", {"DA=DL", "DL=DL"}},
    {"leading comma", "*GERMANY: ,DL,DA;\n", {"DA=DL", "DL=DL"}},
    {"only commas", "*X: ,,,;\n", {}},
    {"empty list", "X:;\n", {}},
    {"nothing after the colon", "X:\n", {}},
    {"blank line", "\n", {}},
    {"white space line", " \t \r\n", {}},
    {"comment line", ";*GERMANY DL\n", {}},
    {"indented comment", "   ; GERMANY DL, DA\n", {}},
    {"two letters", "DL\n", screen},
    {"one letter", "D\n", {}},
    {"two letters, last line without line end", "DL", {}},
    {"semicolon in the country name", "*GER;MANY: DL,DA;\n", screen},
    {"asterisk after a blank", " *GERMANY: DL;\n", {"DL=^DL"}},
    {"white space after the colon", "*GERMANY:\t  DL;\n", {"DL=DL"}},
    {"comment after the list", "*GERMANY: DL; a - b : c * d\n", {"DL=DL"}},
    {"fourteen characters", "*X: XX,ABCDEFGHIJKLMN;\n", {"ABCDEFGHIJK=XX", "XX=XX"}},
    {"tab inside a list", "*X: D\tL;\n", {"D\tL=D\tL"}},
    {"colon in the list", "*X: DL:DA;\n", screen},
    {"six-character DPX, marked", "*X: ABCDEF;\n", {"ABCDEF=ABCDEF"}},
    {"five-character DPX, unmarked", "X: ABCDE;\n", {"ABCDE=^ABCDE"}},
    {"seven-character DPX, marked", "*X: ABCDEFG;\n", screen},
    {"six-character DPX, unmarked", "X: ABCDEF;\n", screen},
    {"last line without line end", "*A: AA;\n*B: BB;", {"AA=AA", "BB=BB"}},
    {"last list without line end or semicolon", "*A: AA,AB", {"AA=AA", "AB=AA"}},
    {"CR LF line ends", "*A: AA,AB\r\n*B: BB;\r\n", {"AA=AA", "AB=AA", "BB=BB"}},
    {"two letters and CR LF", "DL\r\n", screen},
    {"only comments", "; one\n;two\n\n   ; three", {}},
    {"empty file", "", {}},
    {"sorted on unsigned bytes", "*X: Z,\xC4,A,9;\n", {"9=Z", "A=Z", "Z=Z", "\xC4=Z"}},
    {"a leading part first", "*X: DL1,DL,D;\n", {"D=DL1", "DL=DL1", "DL1=DL1"}},
};

TEST_F(bureau_test, lines_make_their_entries) {
  for (const linecase& c : linecases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(load(c.text), c.want);
  }
}

TEST_F(bureau_test, forbidden_characters_bring_the_error_screen) {
  for (char c : std::string(" :-*&#!@$=|") + '\0') {
    SCOPED_TRACE(std::string("character ") + std::to_string(c));
    EXPECT_EQ(load(std::string("*X: D") + c + "L;\n"), screen);
  }
  EXPECT_EQ(load("*X: 4U1ITU,KH6/,D.L,D_L;\n"), (list{"4U1ITU=4U1ITU", "D.L=4U1ITU", "D_L=4U1ITU", "KH6/=4U1ITU"}));
}

// A line is read whole however long it is: a long comment or a long
// prefix list stays one line.
TEST_F(bureau_test, long_lines_are_read_whole) {
  EXPECT_EQ(load("*GERMANY: DL; " + std::string(600, 'x') + "\n*B: BB;\n"), (list{"BB=BB", "DL=DL"}));
  std::string many = "*X: ";
  list want;
  for (int i = 100; i < 400; ++i) {
    many += "P" + std::to_string(i) + ",";
    want.push_back("P" + std::to_string(i) + "=P100");
  }
  EXPECT_EQ(load(many + ";\n"), want);
}

// Which of two entries with the same prefix is found does not depend on
// chance: the table keeps them in the order of the list.
TEST_F(bureau_test, equal_prefixes_keep_the_order_of_the_list) {
  EXPECT_EQ(load("*B: BB,QQ;\n*A: AA,QQ;\n*C: CC,QQ;\n"), (list{"AA=AA", "BB=BB", "CC=CC", "QQ=BB", "QQ=AA", "QQ=CC"}));
}

// Lines making n entries of their own, one prefix each.
std::string lines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "*C" + std::to_string(i) + ": P" + std::to_string(i) + ";\n";
  return text;
}

TEST_F(bureau_test, at_most_2499_entries) {
  EXPECT_EQ(load(lines(2499)).size(), 2499u);
  EXPECT_EQ(numpx, 2499);
  EXPECT_EQ(load(lines(2500)), list{"ERROR! Too many prefixes in \"BUREAU.LST!\""});
  EXPECT_EQ(load(lines(2498) + "*X: XA,XB;\n"), list{"ERROR! Too many prefixes in \"BUREAU.LST!\""});
}

TEST_F(bureau_test, leaves_the_screen_cleared) {
  write_file("BUREAU.LST", "*GERMANY: DL;\n");
  con_puts("old text");
  EXPECT_EQ(run(), "");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(trimmed(row), "") << "row " << row;
}

// The window that announces the reading reaches the terminal when the
// reading starts (it is cleared once the table is made).
TEST_F(bureau_test, the_reading_is_announced_on_the_terminal) {
  write_file("BUREAU.LST", "*GERMANY: DL;\n");
  std::vector<std::string> shown;
  keys.on_show = [&](const ::screen&) { shown.push_back(trimmed(12)); };
  EXPECT_EQ(run(), "");
  keys.on_show = nullptr;
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "Creating Prefix and Country Tables");
}

struct search : bureau_test {
  // A directory below the scratch directory holding a list under name.
  std::string listdir(const std::string& sub, const std::string& name, const std::string& text) {
    std::filesystem::create_directories(dir.file(sub));
    write_file(dir.file(sub + "/" + name), text);
    return dir.file(sub);
  }
};

// The message names every place searched: the current directory, then
// LBXPATH's directory or the installed ones.
TEST_F(search, no_list_anywhere) {
  EXPECT_EQ(run(), "Unable to find \"BUREAU.LST\" in the current directory.");
  EXPECT_EQ(keys.bells, 1);
  datadirs_set({"/usr/local/share/labrix"});
  EXPECT_EQ(run(), "Unable to find \"BUREAU.LST\" in the current directory or in /usr/local/share/labrix.");
  datadirs_set({"/opt/labrix/share/labrix", "/usr/local/share/labrix"});
  EXPECT_EQ(run(),
            "Unable to find \"BUREAU.LST\" in the current directory, in /opt/labrix/share/labrix or in "
            "/usr/local/share/labrix.");
}

TEST_F(search, current_directory_first_whatever_the_case) {
  setenv("LBXPATH", listdir("path", "BUREAU.LST", "*P: PP;\n").c_str(), 1);
  write_file("bureau.lst", "*C: CC;\n");
  EXPECT_EQ(run(), "");
  EXPECT_EQ(entries(), list{"CC=CC"});
}

TEST_F(search, lbxpath_whatever_the_case) {
  for (const char* name : {"BUREAU.LST", "bureau.lst", "Bureau.Lst"}) {
    SCOPED_TRACE(name);
    std::string sub = std::string("d") + name;
    setenv("LBXPATH", listdir(sub, name, "*P: PP;\n").c_str(), 1);
    EXPECT_EQ(run(), "");
    EXPECT_EQ(entries(), list{"PP=PP"});
  }
  setenv("LBXPATH", (dir.file("dBUREAU.LST") + "/").c_str(), 1);
  EXPECT_EQ(run(), "");
  EXPECT_EQ(numpx, 1);
}

// A set LBXPATH is where the operator wants the list from: not finding
// it there is an error, even with an installed list at hand.
TEST_F(search, lbxpath_without_the_list) {
  datadirs_set({listdir("share", "BUREAU.LST", "*S: SS;\n")});
  std::filesystem::create_directories(dir.file("empty"));
  setenv("LBXPATH", dir.file("empty").c_str(), 1);
  EXPECT_EQ(run(), "Unable to find \"BUREAU.LST\" in the current directory or in the directory named by LBXPATH.");
  setenv("LBXPATH", (dir.file("empty") + std::string(5000, 'x')).c_str(), 1);
  EXPECT_EQ(run(), "Unable to find \"BUREAU.LST\" in the current directory or in the directory named by LBXPATH.");
}

TEST_F(search, installed_list_last) {
  datadirs_set({listdir("share", "BUREAU.LST", "*S: SS;\n")});
  EXPECT_EQ(run(), "");
  EXPECT_EQ(entries(), list{"SS=SS"});
  setenv("LBXPATH", "", 1);
  EXPECT_EQ(run(), "");
  EXPECT_EQ(entries(), list{"SS=SS"});
  write_file("BUREAU.LST", "*C: CC;\n");
  EXPECT_EQ(run(), "");
  EXPECT_EQ(entries(), list{"CC=CC"});
}

TEST_F(search, directory_named_like_the_list_is_no_list) {
  std::filesystem::create_directories(dir.file("BUREAU.LST"));
  EXPECT_EQ(run(), "Unable to find \"BUREAU.LST\" in the current directory.");
}

}  // namespace

// A line longer than a bureau list could hold (a binary file put in its
// place, /dev/zero) ends the reading with a window; the prefixes before it
// are used, nothing after it.  The longest allowed line still loads.
TEST_F(bureau_test, a_line_too_long_ends_the_list_with_a_warning) {
  std::string longest = "*LONG: LL," + std::string(line_cap - 10, 'L') + "\r\n";
  std::string text = "*A: AA;\n" + longest + "*B: " + std::string(line_cap, 'B') + ";\n*C: CC;\n";
  EXPECT_THROW(load(text), keys_exhausted);
  EXPECT_EQ(trimmed(10), "WARNING - \"BUREAU.LST\" HAS A LINE TOO LONG!");
  EXPECT_EQ(trimmed(11), "Line 3 is longer than 65536 characters.");
  EXPECT_EQ(trimmed(12), "Only the prefixes of the lines before it are used.");
  EXPECT_EQ(trimmed(14), "Press any key to continue.");
  EXPECT_EQ(keys.bells, 1);
  keys.type(" ");
  EXPECT_EQ(load(text), (std::vector<std::string>{"AA=AA", "LL=LL", std::string(11, 'L') + "=LL"}));

  std::remove("BUREAU.LST");
  ASSERT_EQ(symlink("/dev/zero", "BUREAU.LST"), 0);
  EXPECT_THROW(run(), keys_exhausted);
  EXPECT_EQ(trimmed(11), "Line 1 is longer than 65536 characters.");
  keys.type(" ");
  EXPECT_EQ(run(), "");
  EXPECT_EQ(numpx, 0);
}

namespace {

TEST_F(bureau_test, country_names_by_key) {
  load("*Germany: DL,DA;\n  Sable Island  : CY0;\n*Germany, again: DL9;\n*Fed. Rep. of X: 4U1ITU;\n");
  EXPECT_STREQ(ctyname("DL"), "Germany");
  EXPECT_STREQ(ctyname("^CY0"), "Sable Island");
  EXPECT_STREQ(ctyname("4U1ITU"), "Fed. Rep. of X");
  EXPECT_STREQ(ctyname("^^^"), "");
  EXPECT_STREQ(ctyname("CY0"), "");
}

}  // namespace
