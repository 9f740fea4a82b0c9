// The replacer: a replace the program leaves unfinished when it ends
// leaves no temporary file behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/replace.h"
#include "support/harness.h"

TEST(replace, left_open_at_exit_leaves_the_old_file_and_no_temporary) {
  scratch_dir dir;
  write_file("LABELS.PDF", "old");
  EXPECT_EXIT(
      {
        replacer r(dir.file("LABELS.PDF"));
        if (!r.open()) std::exit(9);
        std::fputs("half of the new", r.file());
        std::fflush(r.file());
        std::exit(3);  // as a stop signal or a fatal error ends the program
      },
      ::testing::ExitedWithCode(3), "");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"LABELS.PDF"});
  EXPECT_EQ(read_file("LABELS.PDF"), "old");
}
