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
  quit_diskavail = [](const char*) -> std::uint64_t { return 0xffffffffffffull; };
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
  quit_diskavail = [](const char*) -> std::uint64_t { return 0xffffffffffffull; };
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
  static std::uint64_t space = 0;
  quit_diskavail = [](const char*) { return space; };
  keys.type("\rB");
  EXPECT_EQ(exit_code_of([] { EXPECT_EQ(quit(), 0); }), -1);
  EXPECT_STREQ(datname, "QSL.DAT");  // until the save there succeeds
  typed("K1ABC");                    // still journalled beside the old name
  EXPECT_EQ(read_file("QSL.DAT.JNL").size(), hdr + 2 * recsize);

  space = 0xffffffffffffull;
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

// Whatever else lies under the journal's name (this journal with one
// damaged byte in its header, another data file's journal, a data file,
// text) is kept whole under a name of its own and told once; typed calls
// go into a new journal, which the next run offers without a word about
// the old one.
TEST_F(journal_test, file_under_the_journals_name_that_is_not_its_journal_is_kept_aside) {
  std::string damaged_header = qsl_header;
  damaged_header[4] = 'X';
  std::string other_header = qsl_header;
  other_header.replace(10, 7, "LOG.DAT");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"one damaged byte in the header", damaged_header + image("K1OLD")},
      {"another data file's journal", other_header + image("K1OLD")},
      {"journal without a header", image("K1OLD") + image("K2OLD")},
      {"text", "some notes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    newrun();
    std::filesystem::remove("QSL.DAT.JNL");
    std::filesystem::remove("QSL.DAT.JN1");
    write_file("QSL.DAT.JNL", c.bytes);
    keys.script.clear();
    keys.bells = 0;
    EXPECT_THROW(journal_open(datname), keys_exhausted);
    EXPECT_EQ(trimmed(10), "WARNING - THE JOURNAL IS DAMAGED!");
    EXPECT_EQ(trimmed(11), "It is not this data file's journal; it is kept as");
    EXPECT_EQ(trimmed(12), "QSL.DAT.JN1");
    EXPECT_EQ(trimmed(13), "Typed calls go into a new journal.");
    EXPECT_EQ(trimmed(15), "Press any key to continue.");
    EXPECT_EQ(read_file("QSL.DAT.JN1"), c.bytes);
    EXPECT_FALSE(std::filesystem::exists("QSL.DAT.JNL"));
    typed("DL1ABC");
    EXPECT_EQ(read_file("QSL.DAT.JNL").size(), hdr + recsize);
    newrun();
    keys.type("Y");
    journal_open(datname);
    EXPECT_EQ(calls(), std::vector<std::string>{"DL1ABC"});
    EXPECT_EQ(keys.bells, 2);  // the warning once, then the question
    EXPECT_EQ(read_file("QSL.DAT.JN1"), c.bytes);
  }
}

// A directory under the journal's name cannot be kept aside: it is left
// as it is and reported, and the calls stay in memory.
TEST_F(journal_test, directory_under_the_journals_name_is_left_alone_and_reported) {
  std::filesystem::create_directory("QSL.DAT.JNL");
  keys.script.clear();
  EXPECT_THROW(journal_open(datname), keys_exhausted);
  EXPECT_EQ(trimmed(10), "WARNING - THE JOURNAL OF TYPED CALLS FAILED!");
  EXPECT_EQ(trimmed(11), "Reading the journal: Is a directory");
  EXPECT_EQ(trimmed(12), "Your calls are kept in memory until you save them at Quit.");
  keys.type(" ");
  journal_open(datname);
  typed("DL1ABC");
  journal_clear();
  EXPECT_EQ(totrec, 1);
  EXPECT_EQ(keys.bells, 2);  // once per open, never for the typed call
  EXPECT_TRUE(std::filesystem::is_directory("QSL.DAT.JNL"));
}

// Records of the journal that cannot be read are kept: the journal as it
// was found goes under a name of its own, which is told with the counts,
// and the journal goes on with the calls loaded; removing the journal at
// the next save leaves the kept one alone.
TEST_F(journal_test, damaged_records_of_the_journal_are_kept_and_told) {
  const std::string found = qsl_header + std::string(recsize, 'x') + image("K1ABC");
  write_file("QSL.DAT.JNL", found);
  keys.type("Y");
  EXPECT_THROW(journal_open(datname), keys_exhausted);
  EXPECT_EQ(trimmed(10), "WARNING - THE JOURNAL IS DAMAGED!");
  EXPECT_EQ(trimmed(11), "Records loaded: 1   Records refused: 1");
  EXPECT_EQ(trimmed(12), "The journal as it was found is kept as");
  EXPECT_EQ(trimmed(13), "QSL.DAT.JN1");
  EXPECT_EQ(trimmed(15), "Press any key to continue.");
  EXPECT_EQ(calls(), std::vector<std::string>{"K1ABC"});
  EXPECT_EQ(read_file("QSL.DAT.JN1"), found);
  EXPECT_EQ(read_file("QSL.DAT.JNL"), qsl_header + image("K1ABC"));
  typed("K2ABC");
  journal_clear();  // the save
  EXPECT_EQ(files(), std::vector<std::string>{"QSL.DAT.JN1"});
  EXPECT_EQ(read_file("QSL.DAT.JN1"), found);

  // Nothing but damage: kept and told without a question.
  write_file("QSL.DAT.JNL", qsl_header + std::string(recsize, 'y'));
  newrun();
  keys.script.clear();
  keys.bells = 0;
  EXPECT_THROW(journal_open(datname), keys_exhausted);
  EXPECT_EQ(trimmed(11), "Records loaded: 0   Records refused: 1");
  EXPECT_EQ(trimmed(13), "QSL.DAT.JN2");
  EXPECT_EQ(keys.bells, 1);
}

// The count asked about is of the calls that will be loaded: blank records
// at the end (room a crash left unwritten) are no calls and no damage.
TEST_F(journal_test, blank_records_are_not_counted_as_calls) {
  write_file("QSL.DAT.JNL",
             qsl_header + image("DL1ABC") + image("K1ABC") + image("K2ABC") + std::string(recsize, '\0'));
  keys.script.clear();
  EXPECT_THROW(journal_open(datname), keys_exhausted);
  EXPECT_EQ(trimmed(10), "3 calls typed since the last save were found in the journal.");
  newrun();
  keys.type("Y");
  journal_open(datname);
  EXPECT_EQ(totrec, 3);
  EXPECT_EQ(keys.bells, 2);  // the two questions' only: no damage told
  EXPECT_EQ(read_file("QSL.DAT.JNL").size(), hdr + 3 * recsize);
}

// A crash after the save put the new data file in place and before the
// journal was removed: the journal knows the save, and the calls saved
// are never offered again (answering Y would double them).  With the data
// file as it was before the save (the crash came before the rename) the
// same journal offers them.
TEST_F(journal_test, calls_saved_before_a_crash_that_kept_the_journal_are_not_offered_again) {
  write_file("QSL.DAT", image("K1OLD"));
  dfstat = df_existing;
  rddat(datname, 0);
  journal_open(datname);
  typed("DL1ABC");
  typed("K1ABC");
  const std::string before = read_file("QSL.DAT");
  ASSERT_EQ(wtdata(), 0);  // in place; the crash comes before journal_clear
  ASSERT_TRUE(std::filesystem::exists("QSL.DAT.JNL"));
  const std::string jnl = read_file("QSL.DAT.JNL");

  newrun();
  rddat(datname, 0);
  keys.script.clear();
  journal_open(datname);
  EXPECT_EQ(keys.keys_read, 0);  // no question
  EXPECT_EQ(calls(), (std::vector<std::string>{"DL1ABC", "K1ABC", "K1OLD"}));
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT.JNL"));  // it held nothing unsaved

  write_file("QSL.DAT", before);
  write_file("QSL.DAT.JNL", jnl);
  newrun();
  rddat(datname, 0);
  keys.type("Y");
  journal_open(datname);
  EXPECT_EQ(calls(), (std::vector<std::string>{"DL1ABC", "K1ABC", "K1OLD"}));
  EXPECT_EQ(read_file("QSL.DAT.JNL"), jnl.substr(0, hdr + 2 * recsize));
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
