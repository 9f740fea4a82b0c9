// The batch marked as sent and removed (F5 on the list of calls): a change
// like any other, saved at Quit with the backup or dropped without saving,
// and journalled so that a kill in the middle of the removal brings back
// every removal whose record the journal holds whole.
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

// Three labels through a bureau and one without.
std::string fourcalls() { return image("DL1OLD") + image("K1OLD") + image("K2OLD") + image("ZS6OLD"); }

class sent_removal_test : public df_test {
 protected:
  void SetUp() override {
    df_test::SetUp();
    quit_diskavail = plenty;
    quit_reset();
    write_file("QSL.DAT", fourcalls());
    dfstat = df_existing;
  }
  void TearDown() override {
    quit_diskavail = diskavail;
    df_test::TearDown();
  }
  static void start() {
    rddat(datname, 0);
    dfmatch();
    journal_open(datname);
  }
  // F5 on the list of calls: B, the default file, the figures, then the
  // answer to the removal question.
  void marksent(const char* answer) {
    keys.press({pckey::f1 + 0x400});
    keys.type(std::string("\r\r ") + answer);
    EXPECT_TRUE(runs_out([] { listcalls(); }));
  }
};

}  // namespace

TEST_F(sent_removal_test, the_hint_row_names_F5_and_N_keeps_the_labels) {
  start();
  marksent("\r");
  EXPECT_EQ(calls(), (std::vector<std::string>{"DL1OLD", "K1OLD", "K2OLD", "ZS6OLD"}));
  EXPECT_EQ(unsaved(), 0);
  EXPECT_NE(screen_row(24).find("F5 sent"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("QSLSENT.ADI"));  // labels without QSO lines write no record
}

TEST_F(sent_removal_test, removed_and_saved_at_quit_with_the_backup) {
  start();
  marksent("y");
  EXPECT_EQ(calls(), (std::vector<std::string>{"ZS6OLD"}));
  EXPECT_EQ(unsaved(), 3);
  EXPECT_EQ(ctycount("K").labels, 0);
  keys.script.clear();
  keys.type("Y");
  EXPECT_EQ(exit_code_of([] { quit(); }), 0);
  EXPECT_EQ(read_file("QSL.DAT").size(), recsize);
  EXPECT_EQ(read_file("QSL.DAT").substr(0, 7), std::string("ZS6OLD\0", 7));
  EXPECT_EQ(read_file("QSL.BAK"), fourcalls());
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT.JNL"));
}

TEST_F(sent_removal_test, removed_and_quit_without_saving_keeps_the_data_file) {
  start();
  marksent("y");
  keys.script.clear();
  keys.type("NY");
  EXPECT_EQ(exit_code_of([] { quit(); }), 0);
  EXPECT_EQ(read_file("QSL.DAT"), fourcalls());
  EXPECT_FALSE(std::filesystem::exists("QSL.BAK"));
  EXPECT_FALSE(std::filesystem::exists("QSL.DAT.JNL"));
}

// The removal journalled, the run killed; then the journal as a kill at
// any byte of its writing would leave it: every removal whose record is
// whole comes back, in the chain's order, and nothing else.
TEST_F(sent_removal_test, the_journal_after_a_kill_in_the_middle_of_the_removal) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    start();
    marksent("y");
    kill(getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::string whole = read_file("QSL.DAT.JNL");
  ASSERT_EQ(whole.size(), hdr + 3 * recsize);
  const std::vector<std::string> all = {"DL1OLD", "K1OLD", "K2OLD", "ZS6OLD"};
  for (std::size_t cut = hdr; cut <= whole.size(); cut += recsize / 2) {
    SCOPED_TRACE(cut);
    write_file("QSL.DAT.JNL", whole.substr(0, cut));
    newrun();
    std::size_t removed = (cut - hdr) / recsize;
    keys.script.clear();
    if (removed > 0) keys.type("Y");
    start();
    EXPECT_EQ(calls(), std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(removed), all.end()));
    EXPECT_EQ(unsaved(), static_cast<int>(removed));
    journal_close();
  }
}

TEST_F(sent_removal_test, A_removes_every_label_and_the_list_is_left_empty) {
  start();
  keys.press({pckey::f1 + 0x400});
  keys.type("A\r y");
  EXPECT_TRUE(runs_out([] { listcalls(); }));
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(unsaved(), 4);
  EXPECT_NE(screen_text(1, 1, 80).find("0 labels"), std::string::npos) << screen_row(1);
}
