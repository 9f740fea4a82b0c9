// Changes and removals made on the list of calls: journalled as typed
// calls are, offered back after a run that was killed, and asked about at
// Quit even when no call is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datafile/dffix.h"
#include "labrix/app/quit.h"
#include "labrix/listing/listing.h"
#include "toolkit/probes.h"

namespace {

constexpr std::size_t hdr = 17;  // the header of QSL.DAT's journal

std::uint64_t plenty(const char*) { return ~std::uint64_t{0}; }

class changes_test : public df_test {
 protected:
  void SetUp() override {
    df_test::SetUp();
    quit_diskavail = plenty;
    quit_reset();
  }
  void TearDown() override {
    quit_diskavail = diskavail;
    df_test::TearDown();
  }
  // Starts a run on the data file as the program does: loaded, matched,
  // the journal opened.
  static void start() {
    rddat(datname, 0);
    dfmatch();
    journal_open(datname);
  }
  // Runs the list of calls on the keys until they run out.
  void list(std::initializer_list<int> words, const std::string& text = "") {
    keys.press(words);
    keys.type(text);
    EXPECT_TRUE(runs_out([] { listcalls(); }));
  }
};

// A call typed, a label removed and one changed to another bureau, then
// the process killed: the next start offers the journal and brings the
// same calls back, each change counted as not saved.
TEST_F(changes_test, changes_and_removals_come_back_after_a_kill) {
  write_file("QSL.DAT", image("DL1OLD") + image("K1OLD") + image("K2OLD"));
  dfstat = df_existing;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    start();
    journal_add(storecall("DL1NEW", "typed"));
    // The rows: DL heading, DL1NEW, DL1OLD, K heading, K1OLD, K2OLD.
    list({pckey::end, pckey::up, pckey::del, 'Y'});
    list({pckey::down, pckey::down, pckey::enter}, "zs6new\r\r\r\r\ry");
    write_file("want", [] {
      std::string s;
      for (const std::string& r : chaindump()) s += r + "\n";
      return s;
    }());
    kill(getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(read_file("QSL.DAT.JNL").size(), hdr + 4 * recsize);

  keys.script.clear();
  rddat(datname, 0);
  dfmatch();
  EXPECT_THROW(journal_open(datname), keys_exhausted);
  EXPECT_EQ(trimmed(10), "1 call typed, 1 changed and 1 removed since the last save");
  EXPECT_EQ(trimmed(11), "were found in the journal.");
  EXPECT_EQ(trimmed(13), "Make these changes again? (Y/N)");

  newrun();
  keys.type("Y");
  start();
  std::string got;
  for (const std::string& r : chaindump()) got += r + "\n";
  EXPECT_EQ(got, read_file("want"));
  EXPECT_EQ(calls(), (std::vector<std::string>{"DL1NEW", "K2OLD", "ZS6NEW"}));
  EXPECT_EQ(unsaved(), 3);  // as in the run that was killed
  EXPECT_EQ(ctycount("K").labels, 1);
  EXPECT_EQ(nobureau().labels, 1);
}

// A journal of typed calls alone, as LABRIX has always written it, reads
// and asks as before.
TEST_F(changes_test, a_journal_without_removals_is_offered_as_before) {
  write_file("QSL.DAT.JNL", jnlheader("QSL.DAT") + image("DL1ABC") + image("K1ABC"));
  keys.script.clear();
  EXPECT_THROW(journal_open(datname), keys_exhausted);
  EXPECT_EQ(trimmed(10), "2 calls typed since the last save were found in the journal.");
  EXPECT_EQ(trimmed(12), "Add them back? (Y/N)");
  newrun();
  keys.type("Y");
  journal_open(datname);
  EXPECT_EQ(calls(), (std::vector<std::string>{"DL1ABC", "K1ABC"}));
}

// A removal whose record is not held takes nothing, and a removal record
// in a data file (which no save writes) is refused as damage.
TEST_F(changes_test, removals_take_only_records_held) {
  write_file("QSL.DAT", image("DL1OLD"));
  write_file("QSL.DAT.JNL", jnlheader("QSL.DAT") + image("K1ABC", drop_mark) + image("DL1OLD", drop_mark) +
                                image("DL1OLD", was_mark));
  keys.type("Y");
  start();
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(unsaved(), 1);
  newrun();
  write_file("QSL.DAT", image("DL1OLD") + image("K1ABC", drop_mark));
  keys.script.clear();
  EXPECT_TRUE(runs_out([] { rddat(datname, 1); }));
  EXPECT_EQ(trimmed(11), "Records loaded: 1   Records refused: 1");
  EXPECT_EQ(calls(), (std::vector<std::string>{"DL1OLD"}));
}

// Removing every call: Quit still asks, and the save leaves an empty data
// file with the old one as its backup.
TEST_F(changes_test, quit_asks_after_removing_every_call) {
  write_file("QSL.DAT", image("DL1OLD") + image("K1OLD"));
  dfstat = df_existing;
  start();
  list({pckey::down, pckey::del, 'Y', pckey::down, pckey::del, 'Y'});
  ASSERT_EQ(totrec, 0);
  ASSERT_EQ(unsaved(), 2);
  keys.script.clear();
  EXPECT_TRUE(runs_out([] { quit(); }));
  EXPECT_EQ(trimmed(9), "Save changes? (Y/N) Y");
  keys.type("Y");
  EXPECT_EQ(exit_code_of([] { quit(); }), 0);
  EXPECT_EQ(read_file("QSL.DAT"), "");
  EXPECT_EQ(read_file("QSL.BAK"), image("DL1OLD") + image("K1OLD"));
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT.JNL"));
}

// Nothing held and nothing changed: Quit ends at once, as always.
TEST_F(changes_test, quit_without_calls_or_changes_asks_nothing) {
  EXPECT_EQ(exit_code_of([] { quit(); }), 0);
  EXPECT_EQ(keys.keys_read, 0);
}

}  // namespace
