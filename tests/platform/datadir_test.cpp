// Where the files installed with LABRIX are found.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/datadir.h"
#include "support/harness.h"

namespace {

using list = std::vector<std::string>;

TEST(datadir, beside_the_program_then_configured) {
  struct row {
    const char* exe;
    const char* configured;
    list dirs;
  };
  // The directory beside the program comes first, then the configured one. Paths are normalised
  // before they are compared, so a trailing slash or a ".." still counts as the same directory and
  // is listed once. An empty program path or configured path adds no entry.
  const row rows[] = {
      {"/opt/lbx/bin/labrix", "/usr/local/share/labrix", {"/opt/lbx/share/labrix", "/usr/local/share/labrix"}},
      {"/usr/bin/labrix", "/usr/share/labrix", {"/usr/share/labrix"}},
      {"/usr/bin/labrix", "/usr/share/labrix/", {"/usr/share/labrix"}},
      {"/usr/bin/labrix", "/usr/share/../share/labrix", {"/usr/share/labrix"}},
      {"", "/usr/local/share/labrix", {"/usr/local/share/labrix"}},
      {"/home/op/x/bin/labrix", "", {"/home/op/x/share/labrix"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.exe);
    EXPECT_EQ(datadirs_of(r.exe, r.configured), r.dirs);
  }
}

// The running test program is searched like the installed one: its own
// ../share/labrix first.
TEST(datadir, running_program_first) {
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  list dirs = datadirs();
  ASSERT_FALSE(dirs.empty());
  // Dropping the program's name and then its directory turns /x/bin/prog into /x/share/labrix.
  EXPECT_EQ(dirs[0], (exe.parent_path().parent_path() / "share/labrix").string());
  EXPECT_EQ(dirs.back(), std::filesystem::path(LBX_DATADIR).lexically_normal().string());
}

// The first directory holding the file as a regular file gives it; a
// directory of that name is no file.
TEST(datadir, first_directory_holding_the_file) {
  scratch_dir tmp;
  // In the first directory the name belongs to a directory, so the search has to go on to b
  // instead of stopping or failing.
  std::filesystem::create_directories(tmp.file("a/SHEETS.TXT"));
  std::filesystem::create_directories(tmp.file("b"));
  std::filesystem::create_directories(tmp.file("c"));
  write_file(tmp.file("b/SHEETS.TXT"), "b");
  write_file(tmp.file("c/SHEETS.TXT"), "c");
  write_file(tmp.file("c/ONLY.TXT"), "c");
  datadirs_set({tmp.file("a"), tmp.file("b"), tmp.file("c")});
  EXPECT_EQ(datafile("SHEETS.TXT"), tmp.file("b/SHEETS.TXT"));
  EXPECT_EQ(datafile("ONLY.TXT"), tmp.file("c/ONLY.TXT"));
  EXPECT_EQ(datafile("NONE.TXT"), std::nullopt);
  // Opening follows the same search; the files hold their directory's letter, so one character
  // tells which was opened.
  std::FILE* f = open_datafile("SHEETS.TXT", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 'b');
  std::fclose(f);
  EXPECT_EQ(open_datafile("NONE.TXT", "r"), nullptr);
  // An empty list means nowhere to look, not a return to the default directories; that takes
  // datadirs_reset.
  datadirs_set({});
  EXPECT_EQ(datafile("ONLY.TXT"), std::nullopt);
  datadirs_reset();
  EXPECT_NE(datadirs(), list{});
}

}  // namespace
