// The second name of a file kept by the save: a hard link, or a copy where
// the link cannot be made, never over an existing file, with the real
// reason when it fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "datafile/mount.h"
#include "platform/replace.h"
#include "support/harness.h"

namespace {

TEST(keep_copy, links_or_copies_and_never_overwrites) {
  scratch_dir dir;
  tmpmount disk(dir.file("disk"), "size=64k");
  ASSERT_TRUE(disk.mounted());
  write_file(dir.file("QSL.DAT"), "calls");
  write_file(dir.file("disk/QSL.DAT"), "other calls");
  ::chmod(dir.file("disk/QSL.DAT").c_str(), 0640);

  EXPECT_EQ(keep_copy(dir.file("QSL.DAT"), dir.file("QSL.DMG")), 0);  // a link
  EXPECT_TRUE(std::filesystem::equivalent(dir.file("QSL.DAT"), dir.file("QSL.DMG")));
  EXPECT_EQ(keep_copy(dir.file("disk/QSL.DAT"), dir.file("COPY.DMG")), 0);  // across file systems
  EXPECT_EQ(read_file(dir.file("COPY.DMG")), "other calls");
  EXPECT_EQ(std::filesystem::status(dir.file("COPY.DMG")).permissions(), std::filesystem::perms(0640));

  EXPECT_EQ(keep_copy(dir.file("QSL.DAT"), dir.file("COPY.DMG")), EEXIST);
  EXPECT_EQ(read_file(dir.file("COPY.DMG")), "other calls");
  EXPECT_EQ(keep_copy(dir.file("NONE.DAT"), dir.file("NONE.DMG")), ENOENT);
  std::filesystem::create_directory(dir.file("DIR.DAT"));
  EXPECT_EQ(keep_copy(dir.file("DIR.DAT"), dir.file("DIR.DMG")), EISDIR);
  EXPECT_FALSE(std::filesystem::exists(dir.file("DIR.DMG")));
}

}  // namespace
