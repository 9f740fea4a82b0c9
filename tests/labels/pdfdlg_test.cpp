// The PDF label sheets dialogue: its screens, the sheet table's errors,
// ESC at each question, and files that cannot be written.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../datafile/mount.h"
#include "labfix.h"
#include "labrix/output/pdf.h"
#include "pdffix.h"
#include "platform/datadir.h"
#include "platform/replace.h"
#include "toolkit/colours.h"

namespace {

class pdfdlg : public labels_test {
 protected:
  void SetUp() override {
    labels_test::SetUp();
    unsetenv("LBXPATH");
    datadirs_set({LBX_SOURCE_DIR "/data"});
  }
  void TearDown() override {
    datadirs_reset();
    labels_test::TearDown();
  }
};

// The names in the current directory.
std::vector<std::string> names() {
  std::vector<std::string> n;
  for (const auto& e : std::filesystem::directory_iterator(".")) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

// The row's text without the blanks at its ends.
std::string row(int r) {
  std::string s = screen_row(r);
  std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

TEST_F(pdfdlg, questions_one_after_another) {
  mixedchain();
  ASSERT_TRUE(runs_out(wtpdf));
  EXPECT_EQ(row(9), "Enter name of output PDF file (<ENTER> for LABELS.PDF).");
  EXPECT_EQ(row(24), "Press <ESC> to return to previous menu.");
  EXPECT_EQ(cell_attr(18, 15), attr(sclr.it, sclr.ib));

  keys.type("\r");
  ASSERT_TRUE(runs_out(wtpdf));
  EXPECT_EQ(screen_text(28, 4, 16), "LABEL SHEET MENU");
  EXPECT_EQ(row(7), "A  Avery L7160              A4            3 x 7   63.5 x 38.1 mm");
  EXPECT_EQ(row(19), "G  Label printer 89 x 36    89 x 36 mm    1 x 1   89 x 36 mm");
  EXPECT_EQ(row(23), "Press first letter to select, or highlight with arrow keys and <ENTER>");
  EXPECT_EQ(row(24), "Press <ESC> to return to previous menu.");
  EXPECT_EQ(cell_attr(9, 7), attr(sclr.bk, sclr.tx));  // the first sheet highlighted

  keys.type("\rB");
  ASSERT_TRUE(runs_out(wtpdf));
  EXPECT_EQ(row(9), "Enter number of the first free label on the first sheet (1 to 14).");
  EXPECT_EQ(row(24), "Press <ENTER> for label 1, or <ESC> to return to previous menu.");
  EXPECT_EQ(cell_attr(40, 15), attr(sclr.it, sclr.ib));
  EXPECT_EQ(cell_attr(41, 15), attr(sclr.it, sclr.ib));
  EXPECT_EQ(cell_attr(42, 15), attr(sclr.tx, sclr.bk));

  // A number out of range or not a number beeps and is asked again.
  keys.bells = 0;
  keys.type("\rB0\r15\rx\r3\r");
  ASSERT_TRUE(runs_out(wtpdf));
  EXPECT_EQ(keys.bells, 3);
  EXPECT_EQ(row(9), "Cover label before each bureau? (Y/N) N");
  EXPECT_EQ(row(11), "A cover label names the bureau and counts its cards and QSOs.");
  EXPECT_EQ(row(24), "Press <ENTER> for N, or <ESC> to return to previous menu.");

  keys.bells = 0;
  keys.type("\rB0\r15\rx\r3\rx\r");  // x beeps; ENTER takes N
  ASSERT_TRUE(runs_out(wtpdf));
  EXPECT_EQ(row(4), "6 labels written to LABELS.PDF");  // five calls and the heading
  EXPECT_EQ(row(6), "Press any key to continue.");
  std::filesystem::remove("LABELS.PDF");
  keys.type("\rB0\r15\rx\r3\rx\r ");
  EXPECT_EQ(wtpdf(), 0);
  EXPECT_EQ(keys.left(), 0u);
  EXPECT_EQ(keys.bells, 8);  // four each time
  sheet s = shippedsheets()[1];
  pdfread r = readpdf("LABELS.PDF");
  ASSERT_EQ(r.pages, 1);
  EXPECT_EQ(slotof(s, r.words.at(0)), 2);  // the first label in slot 3
  EXPECT_EQ(names(), (std::vector<std::string>{"LABELS.PDF"}));
}

TEST_F(pdfdlg, esc_at_each_question_writes_nothing) {
  mixedchain();
  write_file("OLD.PDF", "old");
  // (The overwrite question takes Y or N only, as for the label file.)
  for (const char* typed : {"\x1b", "OLD.PDF\rY\x1b", "OLD.PDF\rYB\x1b", "X.PDF\rA5\x1b", "X.PDF\rA5\r\x1b"}) {
    keys.script.clear();
    keys.type(typed);
    EXPECT_EQ(wtpdf(), 0) << typed;
    EXPECT_EQ(keys.left(), 0u) << typed;
    EXPECT_EQ(names(), (std::vector<std::string>{"OLD.PDF"})) << typed;
    EXPECT_EQ(read_file("OLD.PDF"), "old");
  }
}

TEST_F(pdfdlg, a_sheet_of_one_label_asks_no_first_label) {
  mixedchain();
  keys.type("\rG\r ");
  EXPECT_EQ(wtpdf(), 0);
  EXPECT_EQ(keys.left(), 0u);
  pdfread r = readpdf("LABELS.PDF");
  EXPECT_EQ(r.pages, 6);  // five calls and the "NO BUREAU!" label
  EXPECT_NEAR(r.pw, 89 * 72 / 25.4, 0.01);
}

TEST_F(pdfdlg, overwrite_is_asked_as_for_the_label_file) {
  addcall("DL1ABC", "DL", "one");
  write_file("LABELS.PDF", "old");
  keys.type("\r");
  ASSERT_TRUE(runs_out(wtpdf));
  EXPECT_EQ(screen_text(15, 5, 51).find("File already exists! Overwrite it? (Y/N) "), 5u);
  keys.type("N\rY\x1b");  // refused, offered again, allowed, then ESC at the sheet menu
  EXPECT_EQ(wtpdf(), 0);
  EXPECT_EQ(read_file("LABELS.PDF"), "old");
  keys.type("\rYA\r\r ");
  EXPECT_EQ(wtpdf(), 0);
  EXPECT_EQ(readpdf("LABELS.PDF").words.size(), 5u);
}

TEST_F(pdfdlg, sheet_table_errors_are_told_and_nothing_is_written) {
  struct tablecase {
    const char* what;
    std::function<void()> make;     // puts SHEETS.LST in place
    std::vector<std::string> rows;  // rows 8, 10 and 12 of the window
  };
  const std::vector<tablecase> cases = {
      {"a wrong line",
       [] { write_file("SHEETS.LST", "; mine\nWide: mm 210 297 4 7 63.5 38.1 7.25 15.15 66.0 38.1\n"); },
       {"ERROR in line 2 of the label sheet table SHEETS.LST!",
        "\"Wide: mm 210 297 4 7 63.5 38.1 7.25 15.15 66.0 38.1\"", "The labels do not fit the page across."}},
      // A FIFO with no writer would block the open for good.
      {"a FIFO", [] { ASSERT_EQ(mkfifo("SHEETS.LST", 0600), 0); },
       {"ERROR: the label sheet table SHEETS.LST cannot be used!", "\"SHEETS.LST\"", "It is not a regular file."}},
      {"a directory", [] { std::filesystem::create_directory("SHEETS.LST"); },
       {"ERROR: the label sheet table SHEETS.LST cannot be used!", "\"SHEETS.LST\"", "It is not a regular file."}},
      // /dev/zero never ends: read, it would fill the memory.
      {"/dev/zero in LBXPATH",
       [] {
         std::filesystem::create_directory("lbx");
         std::filesystem::create_symlink("/dev/zero", "lbx/SHEETS.LST");
         setenv("LBXPATH", "lbx", 1);
       },
       {"ERROR: the label sheet table SHEETS.LST cannot be used!", "\"lbx/SHEETS.LST\"", "It is not a regular file."}},
  };
  mixedchain();
  for (const tablecase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("SHEETS.LST");
    std::filesystem::remove_all("lbx");
    unsetenv("LBXPATH");
    c.make();
    keys.script.clear();
    keys.bells = 0;
    ASSERT_TRUE(runs_out(wtpdf));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row(8 + 2 * i), c.rows[i]) << i;
    EXPECT_EQ(row(14), "Press any key to continue");
    EXPECT_EQ(cell_attr(6, 8), attr(sclr.et, sclr.eb));
    EXPECT_EQ(keys.bells, 1);
    keys.type("x");
    EXPECT_EQ(wtpdf(), 0);
    EXPECT_EQ(keys.left(), 0u);
    EXPECT_FALSE(std::filesystem::exists("LABELS.PDF"));
  }
  unsetenv("LBXPATH");
}

// Without SHEETS.LST anywhere the built-in sheets are offered; a table
// with only comments offers them too.
TEST_F(pdfdlg, the_built_in_sheets_need_no_table) {
  mixedchain();
  datadirs_set({});
  for (const char* bytes : {static_cast<const char*>(nullptr), "; nothing but comments\n"}) {
    std::filesystem::remove("SHEETS.LST");
    if (bytes) write_file("SHEETS.LST", bytes);
    keys.script.clear();
    keys.type("\r");
    ASSERT_TRUE(runs_out(wtpdf));
    EXPECT_EQ(screen_text(28, 4, 16), "LABEL SHEET MENU");
    EXPECT_EQ(row(7), "A  Avery L7160              A4            3 x 7   63.5 x 38.1 mm");
    EXPECT_EQ(row(19), "G  Label printer 89 x 36    89 x 36 mm    1 x 1   89 x 36 mm");
  }
  keys.script.clear();
  keys.type("\rG\r ");
  EXPECT_EQ(wtpdf(), 0);
  EXPECT_EQ(readpdf("LABELS.PDF").pages, 6);
}

// With no calls there is nothing to lay out: the dialogue says so and
// writes nothing.
TEST_F(pdfdlg, no_calls_give_no_pdf) {
  ASSERT_TRUE(runs_out(wtpdf));
  EXPECT_EQ(row(11), "No labels to print");
  EXPECT_EQ(row(13), "Press any key to continue.");
  EXPECT_EQ(keys.bells, 1);
  keys.script.clear();
  keys.type("x");
  EXPECT_EQ(wtpdf(), 0);
  EXPECT_EQ(keys.left(), 0u);
  EXPECT_EQ(names(), std::vector<std::string>{});
}

// With LBXPDFPRN set the dialogue offers to print the sheets: Y sends the
// PDF's bytes through the command, what it prints going to a log beside
// the file; N (or ENTER) prints nothing; a failure is told with the
// command's status and the last line it wrote.
TEST_F(pdfdlg, the_sheets_are_printed_through_LBXPDFPRN) {
  mixedchain();
  setenv("LBXPDFPRN", "cat > printed.pdf; echo queued", 1);
  keys.type("\rA\r\r ");
  ASSERT_TRUE(runs_out(wtpdf));
  EXPECT_EQ(row(5), "Print the sheets now? (Y/N) N");
  keys.type("\rYA\r\r \r");  // overwrite, sheet, first label, covers, the count, then N
  EXPECT_EQ(wtpdf(), 0);
  EXPECT_FALSE(std::filesystem::exists("printed.pdf"));

  keys.type("\rYA\r\r Y");
  ASSERT_TRUE(runs_out(wtpdf));
  EXPECT_EQ(row(4), "LABELS.PDF was sent to the printer");
  EXPECT_EQ(read_file("printed.pdf"), read_file("LABELS.PDF"));
  EXPECT_EQ(read_file("LABELS.PDF.log"), "queued\n");

  setenv("LBXPDFPRN", "echo lp: no such printer >&2; exit 3", 1);
  keys.script.clear();
  keys.bells = 0;
  keys.type("\rYA\r\r Y");
  ASSERT_TRUE(runs_out(wtpdf));
  EXPECT_EQ(row(4), "ERROR printing the sheets - they were not printed!");
  EXPECT_EQ(row(5), "printer command failed with exit status 3: lp: no");
  EXPECT_EQ(row(6), "such printer");
  EXPECT_EQ(keys.bells, 1);
  unsetenv("LBXPDFPRN");
}

TEST_F(pdfdlg, full_disk_leaves_the_old_pdf_and_the_calls) {
  tmpmount disk(dir.file("disk"), "size=64k");
  ASSERT_TRUE(disk.mounted());
  bureauchain(3000);
  write_file("disk/LABELS.PDF", "the old PDF");
  keys.type("disk/LABELS.PDF\rYA\r\r");
  ASSERT_TRUE(runs_out(wtpdf));
  EXPECT_EQ(screen_text(15, 4, 51).find("ERROR writing this file - it was not changed!"), 3u);
  EXPECT_NE(screen_text(15, 5, 51).find("No space left on device"), std::string::npos);
  keys.type("disk/LABELS.PDF\rYA\r\rx");
  EXPECT_EQ(wtpdf(), 0);
  EXPECT_EQ(keys.left(), 0u);
  EXPECT_EQ(read_file("disk/LABELS.PDF"), "the old PDF");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("disk"), {}), 1);
  EXPECT_EQ(walkcalls().size(), 3000u);

  // A name that cannot be made is told as for the label file.
  keys.type("nodir/X.PDF\rA\r\r");
  ASSERT_TRUE(runs_out(wtpdf));
  EXPECT_EQ(screen_text(15, 4, 51).find("ERROR opening this file!"), 13u);
}

// A PDF killed (kill -9) while it was written leaves its temporary file
// beside LABELS.PDF or PACKING.PDF; the next run removes it at its start.
TEST_F(pdfdlg, temporary_file_of_a_killed_pdf_goes_at_the_next_start) {
  for (std::string name : {"LABELS.PDF", "PACKING.PDF"}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      replacer r(*host_path(name.c_str()));
      if (r.open()) {
        std::fputs("%PDF-1.4\n", r.file());
        std::fflush(r.file());
      }
      kill(getpid(), SIGKILL);
      _exit(1);
    }
    waitpid(child, nullptr, 0);
    ASSERT_EQ(names().size(), 1u);
    ASSERT_EQ(names()[0].compare(0, name.size() + 5, name + ".~lbx"), 0) << names()[0];
    pdf_sweep();
    EXPECT_TRUE(names().empty()) << name;
  }
}
