// Marking the batch as sent: the ADIF file's records byte for byte, the
// figures, the file added to, the history beside the data file, and every
// way out of the dialogue.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "labfix.h"
#include "labrix/datafile/datafile.h"
#include "labrix/datafile/history.h"
#include "labrix/output/qslsent.h"
#include "platform/clock.h"

namespace {

// Bureau labels (typed, one routed to a manager's bureau, a LOG-EQF one)
// and one without a bureau (a CT line and a typed one).
void sentchain() {
  // The third line is no QSO and is counted among the lines left out, as is the "via" line of
  // 3B8CF; that makes the two such lines of a B run.
  addcall("DL1ABC", "DL", " ", "5  JAN 24 1234Z 14MHz  2xCW  599", "6  JAN 24 0815Z 7MHz   2xSSB 59",
          "           TNX FB QSO");
  addcall("3B8CF", "EA", " ", "12 FEB 24 2130Z 21MHz  2xFT4 -10", " ", "           via EA5XYZ");
  addcall("K1ABC", "K", " ", "12-Mar-24 1234 14MHz 2xCW 599", " ", " ");
  // B leaves this label out and A takes it. The history gains just the typed 0900 line from it;
  // the 1315 line above that is the third line left out under A.
  addcall("ZS6AA", "^ZS", "20-JAN-24  1315  20M  SSB  59", "3  MAR 24 0900Z 28MHz  2xSSB 57", " ", " ");
}

// A row of the figures as trimmed shows it.
std::string figrow(const char* text, int n) {
  // The text is padded to 38 columns and the number right-aligned in 8, so a row is 46 characters
  // and fits the buffer. It starts with a letter and ends with a digit, so trimming the screen row
  // takes nothing off it.
  char row[64];
  std::snprintf(row, sizeof row, "%-38s%8d", text, n);
  return row;
}

// What countremoval saw. These outlive a test, so SetUp sets them back.
int removals = 0;
bool removedall = false;
void countremoval(bool all) {
  ++removals;
  removedall = all;
}

// The file with its PROGRAMVERSION field made version-free.
std::string versionless(std::string s) {
  // The field carries its value's length, so both change with the version: for "1.2" it would be
  // "<PROGRAMVERSION:3>1.2". Text without the field comes back unchanged.
  std::string field = "<PROGRAMVERSION:" + std::to_string(std::strlen(LBX_VERSION)) + ">" + LBX_VERSION;
  if (std::size_t at = s.find(field); at != std::string::npos) s.replace(at, field.size(), "<PROGRAMVERSION>");
  return s;
}

class sent_test : public labels_test {
 protected:
  void SetUp() override {
    labels_test::SetUp();
    // The default ADIF name and the history's name, QSL.DAT.SNT, both follow from this one.
    std::strcpy(datname, "QSL.DAT");
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 30 December 2026, 21:45:07. timegm
    // takes it as UTC, whatever the time zone of the machine.
    t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 30, t.tm_hour = 21, t.tm_min = 45, t.tm_sec = 7;
    clock_fix(timegm(&t));
    removals = 0;
    removedall = false;
  }
  void TearDown() override {
    clock_fix(0);
    labels_test::TearDown();
  }
  // Runs the dialogue with typed keys to their end; its result.
  bool mark(const std::string& typed) {
    keys.type(typed);
    return marksent(countremoval);
  }
};

}  // namespace

TEST_F(sent_test, marking_B_then_A_writes_the_records_and_adds_to_the_file) {
  sentchain();
  EXPECT_FALSE(mark("\r\r \r"));  // B, the default name, the figures, N
  golden("qslsent-b.adi", versionless(read_file("QSLSENT.ADI")));
  // One line a QSO, tab-separated: call, date, time, band, mode, report. Frequencies become bands
  // (14MHz is 20M) and the typed, routed and LOG-EQF dates all come out as YYYYMMDD. ZS6AA is
  // missing, having no bureau.
  EXPECT_EQ(read_file("QSL.DAT.SNT"), std::string(history_mark) +
                                          "DL1ABC\t20240105\t1234\t20M\tCW\t599\n"
                                          "DL1ABC\t20240106\t0815\t40M\tSSB\t59\n"
                                          "3B8CF\t20240212\t2130\t15M\tFT4\t-10\n"
                                          "K1ABC\t20240312\t1234\t20M\tCW\t599\n");
  EXPECT_FALSE(mark("A\r \r"));
  golden("qslsent-ba.adi", versionless(read_file("QSLSENT.ADI")));
  EXPECT_TRUE(
      read_file("QSL.DAT.SNT").ends_with("K1ABC\t20240312\t1234\t20M\tCW\t599\nZS6AA\t20240303\t0900\t10M\tSSB\t57\n"));
  EXPECT_EQ(removals, 0);
}

TEST_F(sent_test, the_figures_count_labels_qsos_lines_left_out_and_qsos_sent_before) {
  sentchain();
  // The keys end at the figures window, yet the next run finds four QSOs sent before: the history
  // is written before the window waits for its key.
  ASSERT_TRUE(runs_out([this] { mark("\r\r"); }));
  EXPECT_EQ(trimmed(8), "MARKED AS SENT");
  EXPECT_EQ(trimmed(10), figrow("Labels marked:", 3));
  EXPECT_EQ(trimmed(11), figrow("QSOs written:", 4));
  EXPECT_EQ(trimmed(12), figrow("Lines that are not QSOs:", 2));
  EXPECT_EQ(trimmed(13), figrow("QSOs already marked sent before:", 0));
  EXPECT_EQ(trimmed(15), "Press any key to continue.");
  EXPECT_EQ(keys.bells, 1);  // lines were left out
  // ZS6AA adds one label, one QSO and one line left out. QSOs sent before are written again and
  // counted in both figures: 5 written, 4 of them known.
  ASSERT_TRUE(runs_out([this] { mark("a\r"); }));
  EXPECT_EQ(trimmed(10), figrow("Labels marked:", 4));
  EXPECT_EQ(trimmed(11), figrow("QSOs written:", 5));
  EXPECT_EQ(trimmed(12), figrow("Lines that are not QSOs:", 3));
  EXPECT_EQ(trimmed(13), figrow("QSOs already marked sent before:", 4));
}

TEST_F(sent_test, the_questions_and_every_way_out) {
  sentchain();
  // A key that is no answer rings the bell and leaves the question standing.
  ASSERT_TRUE(runs_out([this] { mark("x"); }));
  EXPECT_EQ(trimmed(10), "B = the labels that go through a bureau");
  EXPECT_EQ(trimmed(11), "A = all labels, those without a bureau too");
  EXPECT_EQ(trimmed(13), "Which labels shall be marked as sent? (B/A):");
  EXPECT_EQ(keys.bells, 1);
  EXPECT_FALSE(mark("\x1b"));
  ASSERT_TRUE(runs_out([this] { mark("b"); }));
  EXPECT_EQ(trimmed(10), "ADIF file for the logging program (added to):");
  EXPECT_EQ(screen_text(20, 12, 11), "QSLSENT.ADI");
  // Escape at the file name still comes before any file is made.
  EXPECT_FALSE(mark("\r\x1b"));
  EXPECT_FALSE(std::filesystem::exists("QSLSENT.ADI"));
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT.SNT"));
  ASSERT_TRUE(runs_out([this] { mark("\r\r "); }));
  EXPECT_EQ(trimmed(11), "Remove the marked labels from the data file? (Y/N) N");
  // The result is true when the removal was asked for; the callback then hears whether all labels
  // or just the bureau ones were marked.
  EXPECT_TRUE(mark("\rX.ADI\r y"));
  EXPECT_EQ(removals, 1);
  EXPECT_FALSE(removedall);
  EXPECT_TRUE(mark("A\rX.ADI\r Y\r"));
  EXPECT_TRUE(removedall);
}

TEST_F(sent_test, no_labels_ask_nothing_and_write_nothing) {
  // Were anything asked, these keys would run out at the removal question and the exception would
  // fail the test.
  EXPECT_FALSE(mark("\r\r "));
  EXPECT_FALSE(std::filesystem::exists("QSLSENT.ADI"));
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT.SNT"));
  EXPECT_EQ(removals, 0);
}

TEST_F(sent_test, the_default_name_stands_beside_the_data_file) {
  EXPECT_EQ(sentname("QSL.DAT"), "QSLSENT.ADI");
  EXPECT_EQ(sentname("C:\\HAM\\QSL.DAT"), "C:\\HAM\\QSLSENT.ADI");
  EXPECT_EQ(sentname("A:LOG.DAT"), "A:QSLSENT.ADI");
  EXPECT_EQ(sentname("/home/op/qsl.dat"), "/home/op/QSLSENT.ADI");
}

TEST_F(sent_test, the_own_files_are_refused_as_the_adif_file) {
  sentchain();
  // The history must start with its mark, or it would be refused as a foreign file instead.
  write_file("QSL.DAT.SNT", std::string(history_mark));
  ASSERT_TRUE(runs_out([this] { mark("\rQSL.DAT.SNT\r"); }));
  EXPECT_EQ(trimmed(10), "This file is the history of QSOs sent!");
  ASSERT_TRUE(runs_out([this] { mark("\rQSL.DAT\r"); }));
  EXPECT_EQ(trimmed(10), "This file is the data file!");
  EXPECT_EQ(read_file("QSL.DAT.SNT"), history_mark);
}

TEST_F(sent_test, a_file_under_the_historys_name_that_is_not_one_is_left_alone) {
  sentchain();
  write_file("QSL.DAT.SNT", "my notes\n");
  ASSERT_TRUE(runs_out([this] { mark("\r\r"); }));
  EXPECT_EQ(trimmed(10), "The history of QSOs sent is not LABRIX's!");
  EXPECT_EQ(read_file("QSL.DAT.SNT"), "my notes\n");
  // The history is checked before the ADIF file is opened, so a refusal leaves no half-done pair.
  EXPECT_FALSE(std::filesystem::exists("QSLSENT.ADI"));
}

TEST_F(sent_test, an_existing_file_is_added_to_on_a_line_of_its_own) {
  sentchain();
  // No line end and no header end: the first new record must bring its own CR LF, and no header
  // may be put into the middle of a file.
  write_file("LOG.ADI", "<CALL:4>W1AW <EOR>");
  EXPECT_FALSE(mark("\rLOG.ADI\r \r"));
  std::string got = read_file("LOG.ADI");
  EXPECT_TRUE(got.starts_with("<CALL:4>W1AW <EOR>\r\n<CALL:6>DL1ABC ")) << got;
  EXPECT_EQ(got.find("<EOH>"), std::string::npos);
}
