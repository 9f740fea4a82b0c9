// The output-file dialogue: its screens, the overwrite question, and files
// that cannot be opened or written.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "datafile/mount.h"
#include "labfix.h"
#include "labrix/datafile/datafile.h"
#include "labrix/datafile/journal.h"
#include "labrix/output/labels.h"
#include "toolkit/colours.h"

namespace {

// The file for a chain holding one call with one QSO line: heading, "one", three empty QSO lines
// and the empty line that ends the label.
constexpr const char* one_label = "Confirming QSO with:  DL1ABC\r\none\r\n\r\n\r\n\r\n\r\n";

// The text of slot 1's line (screen rows 4 to 6, columns 15 to 65).
std::string slotline(int line) { return screen_text(15, 3 + line, 51); }

// text centred in the 51 columns of the dialogue's windows.
std::string centred(const std::string& text) {
  // An odd blank goes to the right: 24 characters leave 27 blanks, 13 before and 14 after. The
  // text must not exceed 51 characters, since the subtraction is unsigned and would wrap.
  std::size_t left = (51 - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(51 - left - text.size(), ' ');
}

}  // namespace

TEST_F(labels_test, dialogue_screen_asks_for_the_name_in_an_inverse_field) {
  // No key is queued, so the dialogue stops at its first read and the screen can be examined as
  // the operator would see it.
  ASSERT_TRUE(runs_out([] { wtlst(0); }));
  int main_attr = attr(sclr.tx, sclr.bk);
  EXPECT_EQ(screen_text(24, 9, 32), "Enter name of output label file.");
  EXPECT_EQ(screen_text(20, 24, 39), "Press <ESC> to return to previous menu.");
  // The field covers columns 18 to 57, 40 in all. The columns on either side are checked too, so a
  // field one column too wide or shifted fails.
  for (int col = 18; col < 58; ++col) EXPECT_EQ(cell_attr(col, 15), attr(sclr.it, sclr.ib)) << col;
  EXPECT_EQ(cell_attr(17, 15), main_attr);
  EXPECT_EQ(cell_attr(58, 15), main_attr);
  EXPECT_EQ(cell_attr(1, 1), main_attr);
  EXPECT_EQ(cell_attr(80, 25), main_attr);
  EXPECT_EQ(con_screen().curx, 18);
  EXPECT_EQ(con_screen().cury, 15);
}

TEST_F(labels_test, existing_file_brings_the_overwrite_question) {
  write_file("OLD.LBL", "old\r\n");
  keys.type("OLD.LBL\r");
  ASSERT_TRUE(runs_out([] { wtlst(0); }));
  // The question is 41 characters long and starts at offset 5, so offset 46 is the first blank
  // after it. The default answer N stands there, at screen column 15 + 46 = 61, where the cursor
  // waits.
  EXPECT_EQ(slotline(2), centred("File already exists! Overwrite it? (Y/N) ").replace(46, 1, "N"));
  for (int row = 4; row <= 6; ++row) EXPECT_EQ(cell_attr(15, row), attr(sclr.et, sclr.eb));
  EXPECT_EQ(con_screen().curx, 61);
}

TEST_F(labels_test, dialogue_paths) {
  const std::string old = "old\r\n";
  struct path {
    const char* what;
    bool empty_chain;
    const char* typed;
    std::string oldfile;  // OLD.LBL afterwards
    std::string newfile;  // NEW.LBL afterwards; "-" when there is none
  };
  const std::vector<path> paths = {
      // (The key after a file is written is the one the count waits for.)
      {"Y overwrites", false, "OLD.LBL\rY ", one_label, "-"},
      {"Y empties first", true, "OLD.LBL\ry ", "", "-"},
      {"N, then Enter asks again", false, "OLD.LBL\rN\rY ", one_label, "-"},
      {"Enter refuses, ESC leaves", false, "OLD.LBL\r\r\x1b", old, "-"},
      {"N, another name", false, "OLD.LBL\rNNEW.LBL\r ", old, one_label},
      {"ESC at once", false, "\x1b", old, "-"},
      {"Enter on an empty name", false, "\r\rNEW.LBL\r ", old, one_label},
      {"typed then erased", false, "X\b\rNEW.LBL\r ", old, one_label},
  };
  for (const auto& p : paths) {
    chain_reset();
    initchn();
    mksep();
    if (!p.empty_chain) addcall("DL1ABC", "DL", "one");
    std::filesystem::remove("NEW.LBL");
    write_file("OLD.LBL", old);
    keys.script.clear();
    keys.type(p.typed);
    EXPECT_EQ(wtlst(0), 0) << p.what;
    EXPECT_EQ(keys.left(), 0u) << p.what;
    EXPECT_EQ(read_file("OLD.LBL"), p.oldfile) << p.what;
    EXPECT_EQ(std::filesystem::exists("NEW.LBL") ? read_file("NEW.LBL") : "-", p.newfile) << p.what;
  }
}

// Once a file is written, a window in the dialogue's inverse colours
// tells how many labels went to it (the "NO BUREAU!" heading counted) and
// waits for a key, without the bell.
TEST_F(labels_test, the_count_of_labels_written_is_told) {
  EXPECT_EQ(grouped(0), "0");
  EXPECT_EQ(grouped(999), "999");
  EXPECT_EQ(grouped(1234), "1,234");
  EXPECT_EQ(grouped(1234567), "1,234,567");
  struct {
    int calls;
    const char* name;
    int format;
    const char* told;
  } cases[] = {
      {1, "ONE.LBL", 0, "1 label written to ONE.LBL"},
      {0, "EMPTY.CSV", 1, "0 labels written to EMPTY.CSV"},
      {1234, "MANY.CSV", 1, "1,235 labels written to MANY.CSV"},  // with the heading
  };
  for (const auto& c : cases) {
    chain_reset();
    initchn();
    mksep();
    for (int i = 0; i < c.calls; ++i) addcall(("K" + std::to_string(i)).c_str(), i == 0 ? "K" : "^^^");
    keys.script.clear();
    keys.bells = 0;
    keys.type(std::string(c.name) + "\r");
    ASSERT_TRUE(runs_out([&] { wtlst(c.format); })) << c.name;
    EXPECT_EQ(slotline(1), centred(c.told));
    EXPECT_EQ(slotline(3), centred("Press any key to continue."));
    EXPECT_EQ(cell_attr(15, 4), attr(sclr.it, sclr.ib));
    EXPECT_EQ(keys.bells, 0);
  }
}

// The window that announces the writing reaches the terminal when the
// writing starts, not only once it is over.
TEST_F(labels_test, the_writing_window_is_shown_while_the_labels_are_written) {
  addcall("DL1ABC", "DL");
  bool shown = false;
  keys.on_show = [&](const screen&) { shown = shown || slotline(1) == centred("Now writing label file"); };
  keys.type("NOW.LBL\r ");
  EXPECT_EQ(wtlst(0), 0);
  keys.on_show = nullptr;
  EXPECT_TRUE(shown);
}

TEST_F(labels_test, name_that_cannot_be_opened_is_reported) {
  for (const char* name : {"nodir/X.TXT", "Q:X.TXT"}) {
    keys.script.clear();
    keys.bells = 0;
    keys.type(name);
    keys.type("\r");
    ASSERT_TRUE(runs_out([] { wtlst(0); })) << name;
    EXPECT_EQ(slotline(1), centred("ERROR opening this file!")) << name;
    EXPECT_EQ(slotline(3), centred("Press any key to continue")) << name;
    EXPECT_EQ(cell_attr(15, 4), attr(sclr.et, sclr.eb));
    EXPECT_EQ(keys.bells, 1) << name;
    keys.press({pckey::f1});  // a key without a character code is taken whole
    keys.type(name);
    // The name is typed without Enter this time, so ESC leaves before another open is tried.
    keys.press({pckey::esc});
    EXPECT_EQ(wtlst(0), 0);
    EXPECT_EQ(keys.left(), 0u) << name;
  }
  EXPECT_FALSE(std::filesystem::exists("nodir"));
}

// A name that leads to one of the data file's own files, or to something
// that is no regular file, is refused before the overwrite question and
// asked again; nothing is written there.
TEST_F(labels_test, names_of_own_files_and_of_no_regular_file_are_refused) {
  std::strcpy(datname, "QSL.DAT");
  write_file("QSL.DAT", "data");
  write_file("QSL.BAK", "backup");
  std::filesystem::create_symlink("QSL.DAT", "LINK.DAT");
  std::filesystem::create_directory("SUBDIR");
  // Opening a pipe for writing waits until something reads it, so the refusal has to come before
  // the open or this test would hang.
  ASSERT_EQ(mkfifo("PIPE", 0600), 0);
  journal_open(datname);
  const struct {
    const char* typed;
    const char* line1;
  } cases[] = {
      {"qsl.dat", "This file is the data file!"},
      {"./SUBDIR/../QSL.DAT", "This file is the data file!"},
      {"link.dat", "This file is the data file!"},
      {"QSL.BAK", "This file is the data file's backup!"},
      {"QSL.DAT.JNL", "This file is the data file's journal!"},
      {"QSL.DAT.LCK", "This file is the data file's lock!"},
      {"subdir", "This file is a directory!"},
      {"pipe", "This file is not a regular file!"},
      {"/dev/null", "This file is not a regular file!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    keys.script.clear();
    keys.type(std::string(c.typed) + "\r");
    ASSERT_TRUE(runs_out([] { wtlst(0); }));
    EXPECT_EQ(slotline(1), centred(c.line1));
    EXPECT_EQ(slotline(2), centred("Choose another name."));
    keys.type(" ");
    keys.press({pckey::esc});
    EXPECT_EQ(wtlst(0), 0);
  }
  EXPECT_EQ(read_file("QSL.DAT"), "data");
  EXPECT_EQ(read_file("QSL.BAK"), "backup");
  // Neither file was ever created, since no call was typed. Their names are refused all the same,
  // and the refusal itself must not create them.
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT.JNL"));
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT.LCK"));
  journal_close();
}

TEST_F(labels_test, failed_writes_are_reported_and_lose_no_calls) {
  tmpmount disk(dir.file("full"), "size=4k");
  ASSERT_TRUE(disk.mounted());
  // The filler takes the whole 4k of the disk. A new file can still get its name there, so the
  // open succeeds and the failure comes when data is written.
  write_file("full/filler", std::string(4096, 'f'));
  // A short file fails at the flush, a long one at a write, a large
  // chain's at the write of a batch.
  for (int calls : {1, 300, 40000}) {
    for (int format : {0, 1}) {
      chain_reset();
      initchn();
      mksep();
      bureauchain(calls);
      keys.script.clear();
      keys.bells = 0;
      // A file left from the round before would bring the overwrite question, and the keys typed
      // next hold no answer to it.
      std::filesystem::remove("full/OUT.LBL");
      keys.type("full/OUT.LBL\r");
      ASSERT_TRUE(runs_out([&] { wtlst(format); }));
      EXPECT_EQ(slotline(1), centred("ERROR writing this file - it is incomplete!"));
      EXPECT_EQ(slotline(2), centred("No space left on device"));
      EXPECT_EQ(slotline(3), centred("Press any key to continue"));
      EXPECT_EQ(keys.bells, 1);
      // The failed run left its incomplete file behind, so this time Y answers the overwrite
      // question and x dismisses the error that follows. The dialogue then returns 0, as after a
      // good write.
      keys.type("full/OUT.LBL\rYx");
      EXPECT_EQ(wtlst(format), 0);
      EXPECT_EQ(keys.left(), 0u);
      // The count alone could be right while links in the chain are broken, so the calls are also
      // walked and counted.
      EXPECT_EQ(totrec, calls);
      EXPECT_EQ(walkcalls().size(), static_cast<std::size_t>(calls));
    }
  }
}
