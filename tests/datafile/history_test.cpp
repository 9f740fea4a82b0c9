// The history of QSOs sent: its lines, a torn tail after a crash in the
// middle of writing, and files that are not a history.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "labrix/datafile/history.h"
#include "support/harness.h"

namespace {

// Date parts other than the day, the time and the band are fixed, so two QSOs from here differ
// only by day, mode and report. The mode goes through modeofcard, which is why "USB" and "SSB" end
// up with equal keys.
qsoread qso(int day, const char* mode, const char* rst) {
  qsoread q{};
  q.year = 2024, q.month = 1, q.day = day, q.hour = 12, q.minute = 34;
  q.band = bandnamed("20M");
  q.mode = modeofcard(mode);
  std::snprintf(q.rst, sizeof q.rst, "%s", rst);
  return q;
}

// A file that is foreign or absent must still give err 0; the state alone tells these cases apart.
sentset readback(const std::string& path, history_state want = history_state::ours) {
  sentset s;
  int err = 0;
  EXPECT_EQ(history_read(path, s, err), want);
  EXPECT_EQ(err, 0);
  return s;
}

}  // namespace

TEST(history, lines_are_found_by_call_date_time_band_mode_and_report) {
  scratch_dir dir;
  std::string lines = historyline("DL1ABC", qso(5, "CW", "599")) + historyline("DL1ABC", qso(6, "SSB", "59"));
  EXPECT_EQ(lines, "DL1ABC\t20240105\t1234\t20M\tCW\t599\nDL1ABC\t20240106\t1234\t20M\tSSB\t59\n");
  ASSERT_EQ(history_add("H.SNT", lines), 0);
  sentset s = readback("H.SNT");
  EXPECT_EQ(s.size(), 2u);
  EXPECT_TRUE(s.has(sentkeyof("DL1ABC", qso(5, "CW", "599"))));
  EXPECT_TRUE(s.has(sentkeyof("DL1ABC", qso(6, "USB", "59"))));  // the card's mode: USB is SSB
  // Each miss differs from a stored line in one part only: the report, the call (a mere prefix of
  // the stored one), then the day.
  EXPECT_FALSE(s.has(sentkeyof("DL1ABC", qso(5, "CW", "579"))));
  EXPECT_FALSE(s.has(sentkeyof("DL1AB", qso(5, "CW", "599"))));
  EXPECT_FALSE(s.has(sentkeyof("DL1ABC", qso(7, "CW", "599"))));
}

TEST(history, a_crash_at_any_byte_of_a_write_leaves_the_old_lines_and_whole_new_ones) {
  scratch_dir dir;
  std::string old = historyline("K1ABC", qso(1, "FT8", "-10"));
  std::string added = historyline("DL1ABC", qso(5, "CW", "599")) + historyline("F5XYZ", qso(6, "RTTY", "599"));
  ASSERT_EQ(history_add("H.SNT", old), 0);
  ASSERT_EQ(history_add("H.SNT", added), 0);
  std::string whole = read_file("H.SNT");
  // The length of the header and the old line together, so no cut in the loop touches either.
  std::size_t before = whole.size() - added.size();
  for (std::size_t cut = before; cut <= whole.size(); ++cut) {
    write_file("H.SNT", whole.substr(0, cut));
    // The old line always counts. The first added line is 32 bytes with its line end, so a cut at
    // before + 31 still gives 1 and at before + 32 gives 2; only the uncut file gives 3.
    std::size_t lines = 1 + (cut >= before + added.find('\n') + 1) + (cut == whole.size());
    EXPECT_EQ(readback("H.SNT").size(), lines) << cut;
    // The line added is already in the set, so the size must not change. Were the torn tail left,
    // this line would run on from it and show up in unread().
    ASSERT_EQ(history_add("H.SNT", old), 0);  // the torn tail is cut off first
    sentset again = readback("H.SNT");
    EXPECT_EQ(again.size(), lines) << cut;
    EXPECT_EQ(again.unread(), 0u) << cut;
  }
}

TEST(history, a_header_cut_short_is_none_and_anything_else_is_left_alone) {
  scratch_dir dir;
  // Five bytes of the header count as no history yet, so the next add writes the header whole
  // instead of refusing the file.
  write_file("H.SNT", std::string(history_mark.substr(0, 5)));
  EXPECT_EQ(readback("H.SNT", history_state::none).size(), 0u);
  ASSERT_EQ(history_add("H.SNT", historyline("K1ABC", qso(1, "CW", ""))), 0);
  EXPECT_EQ(read_file("H.SNT"), std::string(history_mark) + "K1ABC\t20240101\t1234\t20M\tCW\t\n");
  write_file("N.SNT", "my notes\n");
  readback("N.SNT", history_state::foreign);
  EXPECT_EQ(history_add("N.SNT", "x\n"), EEXIST);
  EXPECT_EQ(read_file("N.SNT"), "my notes\n");
  readback("MISSING.SNT", history_state::none);
  EXPECT_FALSE(std::filesystem::exists("MISSING.SNT"));
}

TEST(history, lines_that_read_as_no_qso_are_left_out_and_counted) {
  sentset s;
  s.addtext(
      "DL1ABC\t20240105\t1234\t20M\tCW\t599\n"
      "DL1ABC\t20240105\t1234\t21M\tCW\t599\n"  // no such band
      "DL1ABC\t2024015\t1234\t20M\tCW\t599\n"   // a short date
      "DL1ABC 20240105 1234 20M CW 599\n"       // blanks for tabs
      "\n"
      "DL1ABC\t20240105\t1234\t20M\tCW\t599\tX\n"  // a field too many
      "K1ABC\t20240105\t1234\t20M\tCW\t599");      // no line end: torn
  s.ready();
  EXPECT_EQ(s.size(), 1u);
  // The bad band, short date, blanks, empty line and extra field make five; the torn last line is
  // neither stored nor counted.
  EXPECT_EQ(s.unread(), 5u);
}
