// The reader frame on screen: the reading window, the progress line, memory
// exhaustion, files that fail, and the warning about damaged labels.
#include <string>
#include <vector>

#include "impfix.h"
#include "labrix/import/readers.h"
#include "toolkit/colours.h"

namespace {

// What the spy reader saw: the reading window's line 3 after every label.
std::vector<std::string> progress;
std::string heading;

// Hands 25 labels to the frame, watching the reading window.
int spy(linesrc&, impsink& out) {
  heading = screen_text(15, 11, 41);
  progress.clear();
  for (int i = 0; i < 25; ++i) {
    implabel lab;
    setfield(lab.call, "DL" + std::to_string(100 + i), lab);
    if (!out.put(lab)) return -1;
    progress.push_back(screen_text(15, 13, 41));
  }
  return 0;
}

// A CT label file of n labels.
std::string ctfile(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += "Confirming QSO with:  DL" + std::to_string(100 + i) + "\r\na\r\nb\r\nc\r\nd\r\n\r\n";
  return s;
}

std::string centred(const std::string& text, int width) {
  int left = (width - static_cast<int>(text.size())) / 2;
  std::string s = std::string(static_cast<std::size_t>(left), ' ') + text;
  return s + std::string(static_cast<std::size_t>(width) - s.size(), ' ');
}

}  // namespace

TEST_F(import_test, reading_window_shows_progress_at_every_tenth_record) {
  write_file("SPY.LBL", "");
  EXPECT_EQ(readframe("SPY.LBL", "Reading NA label file.", "POINTER ERROR in routine SPY!\n", spy), 0);
  EXPECT_EQ(heading, centred("Reading NA label file.", 41));
  ASSERT_EQ(progress.size(), 25u);
  const std::string blank(41, ' ');
  const std::string ten = std::string(10, ' ') + "Records read:  10" + std::string(14, ' ');
  const std::string twenty = std::string(10, ' ') + "Records read:  20" + std::string(14, ' ');
  EXPECT_EQ(progress[8], blank);    // 9 records
  EXPECT_EQ(progress[9], ten);      // 10
  EXPECT_EQ(progress[18], ten);     // 19
  EXPECT_EQ(progress[19], twenty);  // 20
  EXPECT_EQ(progress[24], twenty);  // 25 is never shown
  EXPECT_EQ(totrec, 25);
  // The window is gone: the cleared screen is back, nothing waited for a key.
  EXPECT_EQ(screen_text(15, 11, 41), blank);
  EXPECT_EQ(cell_attr(15, 11), attr(sclr.tx, sclr.bk));
  EXPECT_EQ(keys.keys_read, 0);
  EXPECT_EQ(keys.bells, 0);
}

TEST_F(import_test, reading_window_is_in_the_inverse_colours) {
  write_file("SPY.LBL", "");
  struct peek {
    static int run(linesrc&, impsink&) {
      heading = std::to_string(cell_attr(15, 11)) + "," + std::to_string(cell_attr(55, 13)) + "," +
                std::to_string(cell_attr(14, 11)) + "," + std::to_string(cell_attr(15, 14));
      return 0;
    }
  };
  readframe("SPY.LBL", "Reading import label file.", "X\n", peek::run);
  int inv = attr(sclr.it, sclr.ib), norm = attr(sclr.tx, sclr.bk);
  EXPECT_EQ(heading,
            std::to_string(inv) + "," + std::to_string(inv) + "," + std::to_string(norm) + "," + std::to_string(norm));
}

TEST_F(import_test, memory_exhaustion_keeps_the_records_stored_before) {
  write_file("MANY.LBL", ctfile(20));
  std::size_t used = chain_memused();
  storecall("K1ONE");
  std::size_t per = chain_memused() - used;
  chain_memlimit(chain_memused() + 5 * per + 4096);  // room for five more
  EXPECT_THROW(rdimport("MANY.LBL"), keys_exhausted);
  EXPECT_EQ(trimmed(11), "Insufficient memory for this many calls!");
  EXPECT_EQ(trimmed(12), "");
  EXPECT_EQ(trimmed(13), "Press any key to continue.");
  EXPECT_EQ(cell_attr(10, 11), attr(sclr.et, sclr.eb));
  EXPECT_EQ(cell_attr(70, 13), attr(sclr.et, sclr.eb));
  EXPECT_EQ(cell_attr(9, 11), attr(sclr.tx, sclr.bk));
  EXPECT_EQ(keys.bells, 1);
  EXPECT_EQ(totrec, 6);

  chain_memlimit(chain_memused() + 5 * per + 4096);
  keys.type(" ");
  EXPECT_EQ(rdimport("MANY.LBL"), -1);
  EXPECT_EQ(totrec, 11);
  EXPECT_EQ(trimmed(11), "");  // both windows closed
  std::vector<std::string> calls;
  for (const std::string& r : chaindump()) calls.push_back(r.substr(0, r.find('|')));
  EXPECT_EQ(calls, (std::vector<std::string>{"DL100", "DL100", "DL101", "DL101", "DL102", "DL102", "DL103", "DL103",
                                             "DL104", "DL104", "K1ONE"}));
}

// A large file has the records of its labels made on threads a batch at
// a time: every label stored in the file's order among equals, and memory
// running out at the same label as one record at a time would.
TEST_F(import_test, large_files_store_every_label_and_run_out_at_the_same_one) {
  constexpr int n = 220000;  // more than 8 MB: the threaded path
  std::string bytes;
  for (int i = 0; i < n; ++i)
    bytes += "Confirming QSO with:  " + std::string(i % 2 ? "DL" : "ZS") + std::to_string(i % 7000) + "\r\n" +
             std::to_string(i) + "\r\nb\r\nc\r\nd\r\n\r\n";
  write_file("MANY.LBL", bytes);
  ASSERT_EQ(rdimport("MANY.LBL"), 0);
  EXPECT_EQ(totrec, n);
  std::vector<std::string> dump = chaindump();
  ASSERT_EQ(dump.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(dump.front(), "DL1|1|b|c|d|DL");
  EXPECT_EQ(dump[1], "DL1|7001|b|c|d|DL");  // equal calls in the file's order

  chain_reset();
  initchn();
  mksep();
  std::size_t used = chain_memused();
  storecall("K1ONE");
  std::size_t per = chain_memused() - used;
  chain_memlimit(chain_memused() + 150000 * per + 4096);  // room for 150,000 more
  keys.type(" ");
  EXPECT_EQ(rdimport("MANY.LBL"), -1);
  EXPECT_EQ(totrec, 150001);
  dump = chaindump();
  auto has = [&dump](const char* q1) {
    return std::count_if(dump.begin(), dump.end(), [q1](const std::string& r) { return r.find(q1) != std::string::npos; });
  };
  EXPECT_EQ(has("|149999|"), 1);
  EXPECT_EQ(has("|150000|"), 0);
  chain_memlimit(0);
}

TEST_F(import_test, a_file_that_vanished_is_told) {
  EXPECT_THROW(rdna("GONE.LBL"), keys_exhausted);
  EXPECT_EQ(trimmed(11), "ERROR opening this file!");
  EXPECT_EQ(trimmed(12), "No such file or directory");
  EXPECT_EQ(trimmed(13), "Press any key to continue.");
  EXPECT_EQ(keys.bells, 1);
  keys.type(" ");
  EXPECT_EQ(generic2("GONE.LBL"), -1);
  EXPECT_EQ(totrec, 0);
}

TEST_F(import_test, a_read_error_is_told_and_the_labels_before_it_kept) {
  // Reading a process's own memory from offset 0 fails with EIO.
  EXPECT_THROW(generic2("/proc/self/mem"), keys_exhausted);
  EXPECT_EQ(trimmed(10), "ERROR reading this file!");
  EXPECT_EQ(trimmed(11), "Input/output error");
  EXPECT_EQ(trimmed(12), "Labels imported before the error: 0");
  EXPECT_EQ(trimmed(14), "Press any key to continue.");
}

TEST_F(import_test, damaged_labels_are_counted_after_the_import) {
  write_file("CT.LBL", fixture("ct.lbl"));
  EXPECT_THROW(rdimport("CT.LBL"), keys_exhausted);
  EXPECT_EQ(trimmed(8), "WARNING - SOME LABELS WERE NOT READ AS WRITTEN!");
  EXPECT_EQ(trimmed(9), "Labels imported: 6");
  EXPECT_EQ(trimmed(10), "Labels with values cut to their field width: 1");
  EXPECT_EQ(trimmed(11), "Labels cut short by the end of the file: 1");
  EXPECT_EQ(trimmed(12), "");
  EXPECT_EQ(trimmed(16), "Press any key to continue.");
  EXPECT_EQ(cell_attr(13, 8), attr(sclr.et, sclr.eb));
  EXPECT_EQ(cell_attr(67, 16), attr(sclr.et, sclr.eb));
  EXPECT_EQ(totrec, 6);
  keys.type(" ");
  EXPECT_EQ(rdimport("CT.LBL"), 0);
  EXPECT_EQ(totrec, 12);
  EXPECT_EQ(trimmed(8), "");
}

TEST_F(import_test, a_clean_file_imports_without_a_pause) {
  write_file("FEW.LBL", ctfile(9));
  EXPECT_EQ(rdimport("FEW.LBL"), 0);
  EXPECT_EQ(totrec, 9);
  EXPECT_EQ(keys.keys_read, 0);
  EXPECT_EQ(keys.bells, 0);
  // The same file again doubles every call.
  EXPECT_EQ(rdimport("FEW.LBL", 1), 0);
  EXPECT_EQ(totrec, 18);
}

// A line longer than any label could hold ends the import with a message;
// the labels before it stay, the labels after it are not taken.  /dev/zero
// (one endless line) ends at once instead of filling memory.
TEST_F(import_test, a_line_too_long_ends_the_import_and_keeps_what_came_before) {
  write_file("LONG.LBL", ctfile(3) + std::string(line_cap + 1, 'x') + "\r\n" + ctfile(2));
  EXPECT_THROW(rdimport("LONG.LBL"), keys_exhausted);
  EXPECT_EQ(trimmed(10), "ERROR reading this file!");
  EXPECT_EQ(trimmed(11), "Line 19 is longer than 65536 characters.");
  EXPECT_EQ(trimmed(12), "Labels imported before it: 3");
  EXPECT_EQ(trimmed(14), "Press any key to continue.");
  EXPECT_EQ(keys.bells, 1);
  EXPECT_EQ(totrec, 3);

  keys.type(" ");
  EXPECT_EQ(rdimport("/dev/zero"), -1);
  EXPECT_EQ(totrec, 3);
  EXPECT_EQ(trimmed(11), "");  // the window closed after the key
}
