// The journal of typed calls: written as calls are stored, offered back
// after a run that ended without saving, removed by a save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "datafile/dffix.h"
#include "datafile/mount.h"
#include "labrix/app/quit.h"
#include "labrix/datafile/datafile.h"
#include "toolkit/colours.h"
#include "toolkit/probes.h"

namespace {

// The journal's header for the data file QSL.DAT: the format mark, the
// name's length and the name.
const std::string qsl_header = std::string("LBXJNL\x01\0", 8) + std::string("\x07\0", 2) + "QSL.DAT";
constexpr std::size_t hdr = 17;

class journal_test : public df_test {
 protected:
  void TearDown() override {
    quit_diskavail = diskavail;
    unsetenv("LBXDRIVE_B");
    df_test::TearDown();
  }
  // Stores a call and journals it, as the entry form does.
  static void typed(const char* call, const char* q1 = "QSO") { journal_add(storecall(call, q1)); }
  std::vector<std::string> files() const {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) v.push_back(e.path().filename());
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(journal_test, typed_calls_are_journalled_as_record_images) {
  journal_open(datname);
  EXPECT_STREQ(journal_name(), "QSL.DAT.JNL");
  EXPECT_TRUE(files().empty());  // nothing until a call is typed
  typed("DL1ABC", "first");
  typed("ZS6XYZ", "second");
  std::string jnl = read_file("QSL.DAT.JNL");
  ASSERT_EQ(jnl.size(), hdr + 2 * recsize);
  EXPECT_EQ(jnl.substr(0, hdr), qsl_header);
  unsigned char img[recsize];
  recimage(head->next, img);
  EXPECT_EQ(jnl.substr(hdr, recsize), std::string(reinterpret_cast<char*>(img), recsize));
  EXPECT_EQ(jnl.substr(hdr + recsize, 6), "ZS6XYZ");
  EXPECT_EQ(keys.keys_read, 0);
}

TEST_F(journal_test, calls_of_a_run_that_ended_without_saving_are_offered_back) {
  write_file("QSL.DAT", image("K1OLD"));
  journal_open(datname);
  typed("DL1ABC", "first");
  typed("ZS6XYZ", "second");
  typed("DL1ABC", "third");
  const std::vector<std::string> before = chaindump();

  newrun();  // a crash: nothing saved
  keys.script.clear();
  EXPECT_THROW(journal_open(datname), keys_exhausted);
  EXPECT_EQ(trimmed(10), "3 calls typed since the last save were found in the journal.");
  EXPECT_EQ(trimmed(12), "Add them back? (Y/N)");
  EXPECT_EQ(cell_attr(5, 10), sclr.eb << 4 | sclr.et);

  newrun();
  rddat("QSL.DAT", 0);
  keys.type("y");
  journal_open(datname);
  EXPECT_EQ(calls(), (std::vector<std::string>{"DL1ABC", "DL1ABC", "K1OLD", "ZS6XYZ"}));
  EXPECT_EQ(totrec, 4);
  EXPECT_EQ(read_file("QSL.DAT.JNL").size(), hdr + 3 * recsize);  // kept: still unsaved

  typed("K2NEW");
  newrun();
  keys.type("Y");
  journal_open(datname);
  EXPECT_EQ(totrec, 4);
  std::vector<std::string> after = chaindump();
  after.erase(std::find(after.begin(), after.end(), "K2NEW|QSO||||K"));
  EXPECT_EQ(after, before);
}

TEST_F(journal_test, declining_moves_the_journal_aside_under_a_free_name) {
  journal_open(datname);
  typed("DL1ABC");
  const std::string first = read_file("QSL.DAT.JNL");
  newrun();
  keys.type("N");
  journal_open(datname);
  EXPECT_EQ(totrec, 0);
  EXPECT_EQ(files(), std::vector<std::string>{"QSL.DAT.JN1"});
  EXPECT_EQ(read_file("QSL.DAT.JN1"), first);

  typed("K1ABC");
  newrun();
  keys.type("N");
  journal_open(datname);
  EXPECT_EQ(files(), (std::vector<std::string>{"QSL.DAT.JN1", "QSL.DAT.JN2"}));
  EXPECT_EQ(read_file("QSL.DAT.JN1"), first);
}

TEST_F(journal_test, successful_save_removes_the_journal) {
  journal_open(datname);
  typed("DL1ABC");
  typed("K1ABC");
  quit_diskavail = [](const char*) -> std::uint32_t { return 0xffffffffu; };
  keys.type("\r");
  EXPECT_EQ(exit_code_of([] { quit(); }), 0);
  EXPECT_EQ(files(), std::vector<std::string>{"QSL.DAT"});
}

TEST_F(journal_test, failed_save_keeps_the_journal) {
  std::filesystem::create_directory("SUB");
  std::strcpy(datname, "SUB/QSL.DAT");
  journal_open(datname);
  typed("DL1ABC");
  std::filesystem::create_directory("SUB/QSL.DAT");  // the new file cannot take its name
  quit_diskavail = [](const char*) -> std::uint32_t { return 0xffffffffu; };
  keys.type("\r ");
  EXPECT_EQ(exit_code_of([] { EXPECT_EQ(quit(), 0); }), -1);
  EXPECT_EQ(totrec, 1);
  EXPECT_EQ(read_file("SUB/QSL.DAT.JNL").size(), hdr + recsize);
}

TEST_F(journal_test, journal_stays_where_it_was_when_the_data_file_moves_drive) {
  std::filesystem::create_directory("bdrive");
  setenv("LBXDRIVE_B", dir.file("bdrive").c_str(), 1);
  journal_open(datname);
  typed("DL1ABC");
  static std::uint32_t space = 0;
  quit_diskavail = [](const char*) { return space; };
  keys.type("\rB");
  EXPECT_EQ(exit_code_of([] { EXPECT_EQ(quit(), 0); }), -1);
  EXPECT_STREQ(datname, "QSL.DAT");  // until the save there succeeds
  typed("K1ABC");                    // still journalled beside the old name
  EXPECT_EQ(read_file("QSL.DAT.JNL").size(), hdr + 2 * recsize);

  space = 0xffffffffu;
  keys.type("\r");
  EXPECT_EQ(exit_code_of([] { quit(); }), 0);
  EXPECT_STREQ(datname, "B:QSL.DAT");
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT.JNL"));
  EXPECT_EQ(read_file("bdrive/QSL.DAT").size(), 2 * recsize);
}

TEST_F(journal_test, part_record_at_the_journals_end_is_cut_off) {
  journal_open(datname);
  typed("DL1ABC");
  typed("K1ABC");
  journal_close();
  write_file("QSL.DAT.JNL", read_file("QSL.DAT.JNL") + std::string(50, 'x'));  // a write cut short
  newrun();
  keys.type("Y");  // the answer; a torn last record is no damage to report
  journal_open(datname);
  EXPECT_EQ(keys.bells, 1);  // the question's only
  EXPECT_EQ(calls(), (std::vector<std::string>{"DL1ABC", "K1ABC"}));
  EXPECT_EQ(read_file("QSL.DAT.JNL").size(), hdr + 2 * recsize);
  typed("K2XYZ");
  newrun();
  keys.type("Y");
  journal_open(datname);
  EXPECT_EQ(calls(), (std::vector<std::string>{"DL1ABC", "K1ABC", "K2XYZ"}));
}

TEST_F(journal_test, empty_journal_is_removed_without_a_question) {
  write_file("QSL.DAT.JNL", "");
  journal_open(datname);
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(keys.keys_read, 0);
}

TEST_F(journal_test, journal_that_cannot_be_written_is_reported_once) {
  std::strcpy(datname, "NODIR/QSL.DAT");
  journal_open(datname);
  keys.script.clear();
  EXPECT_THROW(typed("DL1ABC"), keys_exhausted);
  EXPECT_EQ(trimmed(10), "WARNING - THE JOURNAL OF TYPED CALLS FAILED!");
  EXPECT_EQ(trimmed(11), "Opening the journal: No such file or directory");
  EXPECT_EQ(trimmed(14), "Press any key to continue.");
  EXPECT_EQ(keys.bells, 1);
  typed("K1ABC");  // no second window, no key read
  typed("K2ABC");
  EXPECT_EQ(totrec, 3);
  EXPECT_EQ(keys.bells, 1);
}

TEST_F(journal_test, full_disk_is_reported_once_and_the_calls_stay_in_memory) {
  tmpmount disk(dir.file("full"), "size=4k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs";
  write_file(dir.file("full/filler"), std::string(4096, 'f'));
  std::strcpy(datname, "full/QSL.DAT");
  journal_open(datname);
  keys.type(" ");
  for (int i = 0; i < 30; ++i) typed(("DL" + std::to_string(i)).c_str());
  EXPECT_EQ(keys.bells, 1);
  EXPECT_EQ(totrec, 30);
}

// The journal is on the disk once a call is stored, even when the process
// dies right after.
TEST_F(journal_test, killed_run_leaves_every_stored_call_in_the_journal) {
  journal_open(datname);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int i = 0; i < 25; ++i) typed(("DL" + std::to_string(i)).c_str());
    kill(getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  keys.type("Y");
  journal_open(datname);
  EXPECT_EQ(totrec, 25);
}

// A journal is named from the whole data file name and offered only to
// the data file it names: data files that share a name up to their first
// "." never see each other's calls.
TEST_F(journal_test, journal_is_offered_only_to_its_own_data_file) {
  journal_open("LOG.2023");
  typed("DL1ABC");
  EXPECT_EQ(files(), std::vector<std::string>{"LOG.2023.JNL"});
  for (const char* other : {"LOG.2024", "LOG"}) {
    SCOPED_TRACE(other);
    newrun();
    journal_open(other);
    EXPECT_EQ(totrec, 0);
    EXPECT_EQ(keys.keys_read, 0);
  }
  newrun();
  keys.type("Y");
  journal_open("LOG.2023");
  EXPECT_EQ(calls(), std::vector<std::string>{"DL1ABC"});
}

// Whatever else lies under the journal's name is left as it is, reported
// as a journal matter, and neither written to nor removed at Quit.
TEST_F(journal_test, foreign_file_under_the_journals_name_is_left_alone_and_reported) {
  std::string other_header = qsl_header;
  other_header.replace(10, 7, "LOG.DAT");
  const struct {
    const char* what;
    std::string bytes;
    const char* line2;
  } cases[] = {
      {"journal without a header", image("K1OLD") + image("K2OLD"), "Not the journal of this data file; left alone"},
      {"another data file's journal", other_header + image("K1OLD"), "Not the journal of this data file; left alone"},
      {"text", "some notes\n", "Not the journal of this data file; left alone"},
      {"directory", "", "Reading the journal: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    newrun();
    std::filesystem::remove_all("QSL.DAT.JNL");
    if (std::string(c.what) == "directory")
      std::filesystem::create_directory("QSL.DAT.JNL");
    else
      write_file("QSL.DAT.JNL", c.bytes);
    keys.script.clear();
    keys.bells = 0;
    EXPECT_THROW(journal_open(datname), keys_exhausted);
    EXPECT_EQ(trimmed(10), "WARNING - THE JOURNAL OF TYPED CALLS FAILED!");
    EXPECT_EQ(trimmed(11), c.line2);
    EXPECT_EQ(trimmed(12), "Your calls are kept in memory until you save them at Quit.");
    keys.type(" ");
    journal_open(datname);
    typed("DL1ABC");
    journal_clear();
    EXPECT_EQ(totrec, 1);
    EXPECT_EQ(keys.bells, 2);  // once per open, never for the typed call
    if (!c.bytes.empty()) {
      EXPECT_EQ(read_file("QSL.DAT.JNL"), c.bytes);
    }
    EXPECT_TRUE(std::filesystem::exists("QSL.DAT.JNL"));
  }
}

// A damaged journal is told as the journal, never as the data file.
TEST_F(journal_test, damaged_journal_is_told_as_the_journal) {
  write_file("QSL.DAT.JNL", qsl_header + std::string(recsize, 'x') + image("K1ABC"));
  keys.type("Y");
  EXPECT_THROW(journal_open(datname), keys_exhausted);
  EXPECT_EQ(trimmed(10), "WARNING - THE JOURNAL IS DAMAGED!");
  EXPECT_EQ(trimmed(11), "Records loaded: 1   Records refused: 1");
  EXPECT_EQ(calls(), std::vector<std::string>{"K1ABC"});
}

// A journal cut short in its header or in its first record holds no call:
// it goes without a question.
TEST_F(journal_test, journal_without_a_whole_record_is_removed_without_a_question) {
  for (const std::string& bytes : {qsl_header.substr(0, 5), qsl_header, qsl_header + image("K1A").substr(0, 100)}) {
    write_file("QSL.DAT.JNL", bytes);
    journal_open(datname);
    EXPECT_TRUE(files().empty()) << bytes.size();
  }
  EXPECT_EQ(keys.keys_read, 0);
}

// Quitting without saving drops the typed calls on purpose: the journal
// goes, and with it the lock file.
TEST_F(journal_test, quit_without_saving_removes_the_journal) {
  journal_open(datname);
  typed("DL1ABC");
  ASSERT_TRUE(std::filesystem::exists("QSL.DAT.JNL"));
  keys.type("NY");
  EXPECT_EQ(exit_code_of([] { quit(); }), 0);
  EXPECT_TRUE(files().empty());
}

}  // namespace
