// Typed file names mapped to Linux paths, the file probes and free space.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/mount.h"
#include "platform/files.h"
#include "support/harness.h"
#include "toolkit/probes.h"

namespace {

// A scratch directory with drive C mapped to its "cdrive" folder, drive Q
// left without a mapping, and a few files whose names differ in case.
class files_test : public ::testing::Test {
 protected:
  void SetUp() override {
    cdrive = tmp.file("cdrive");
    std::filesystem::create_directories(cdrive + "/Ham");
    std::filesystem::create_directories(tmp.file("Sub"));
    write_file(cdrive + "/Ham/qsl.dat", "data");
    write_file(cdrive + "/LOG.DAT", "exact");
    write_file(cdrive + "/log.dat", "lower");
    write_file(tmp.file("Sub/Two.txt"), "2");
    write_file(tmp.file("Sub/two.TXT"), "2");
    write_file(tmp.file("qsl.dat"), "here");
    setenv("LBXDRIVE_C", cdrive.c_str(), 1);
    unsetenv("LBXDRIVE_Q");
  }
  void TearDown() override { unsetenv("LBXDRIVE_C"); }

  scratch_dir tmp;
  std::string cdrive;
};

TEST_F(files_test, names_map_to_host_paths) {
  struct row {
    std::string typed;
    std::string host;
  };
  const std::string c = cdrive;
  const row rows[] = {
      {tmp.file("Sub/Two.txt"), tmp.file("Sub/Two.txt")},  // POSIX, exact
      {"Sub/new.txt", "Sub/new.txt"},                      // relative, new
      {"Sub\\Two.txt", "Sub/Two.txt"},                     // backslashes
      {"QSL.DAT", "qsl.dat"},                              // case, file
      {"C:LOG.DAT", c + "/LOG.DAT"},                       // exact first
      {"c:Log.Dat", c + "/LOG.DAT"},                       // first in order
      {"c:\\ham\\qsl.dat", c + "/Ham/qsl.dat"},            // case, directory
      {"C:\\HAM\\QSL.DAT", c + "/Ham/qsl.dat"},
      {"C:\\HAM\\NEW.DAT", c + "/Ham/NEW.DAT"},  // file to be made
      {"SUB/TWO.TXT", "Sub/Two.txt"},            // several: sorted
      {"C:", c},
      {"C:\\", c},
  };
  for (const row& r : rows) {
    auto got = host_path(r.typed.c_str());
    ASSERT_TRUE(got.has_value()) << r.typed;
    EXPECT_EQ(*got, r.host) << r.typed;
  }
  EXPECT_FALSE(host_path("Q:LOG.DAT").has_value());
  EXPECT_FALSE(host_path("q:\\X\\Y").has_value());
}

TEST_F(files_test, open_file_maps_names_and_refuses_directories) {
  std::FILE* f = open_file("C:\\HAM\\QSL.DAT", "rt");
  ASSERT_NE(f, nullptr);
  char buf[8] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 4u);
  EXPECT_STREQ(buf, "data");
  std::fclose(f);

  errno = 0;
  EXPECT_EQ(open_file("Q:LOG.DAT", "r"), nullptr);
  EXPECT_EQ(errno, ENODEV);
  EXPECT_EQ(open_file("C:\\HAM", "r"), nullptr);
  EXPECT_EQ(errno, EISDIR);

  // "t" is dropped: CR LF is written and read back as bytes.
  f = open_file("C:\\HAM\\NEW.DAT", "wt");
  ASSERT_NE(f, nullptr);
  std::fputs("a\r\n", f);
  std::fclose(f);
  EXPECT_EQ(read_file(cdrive + "/Ham/NEW.DAT"), "a\r\n");
}

TEST_F(files_test, remove_and_rename_go_through_the_mapping) {
  EXPECT_EQ(rename_file("C:\\HAM\\QSL.DAT", "C:\\HAM\\QSL.BAK"), 0);
  EXPECT_EQ(read_file(cdrive + "/Ham/QSL.BAK"), "data");
  EXPECT_EQ(remove_file("c:\\ham\\qsl.bak"), 0);
  EXPECT_FALSE(std::filesystem::exists(cdrive + "/Ham/QSL.BAK"));
  EXPECT_EQ(remove_file("Q:X"), -1);
  EXPECT_EQ(rename_file("QSL.DAT", "Q:X"), -1);
  EXPECT_EQ(read_file(tmp.file("qsl.dat")), "here");
}

TEST_F(files_test, ckfile_tells_whether_a_file_opens) {
  EXPECT_EQ(ckfile("QSL.DAT"), 1);
  EXPECT_EQ(read_file(tmp.file("qsl.dat")), "here");
  EXPECT_EQ(ckfile("C:\\HAM\\QSL.DAT"), 1);
  EXPECT_EQ(ckfile("MISSING.DAT"), 0);
  EXPECT_EQ(ckfile("Sub"), 0);
  EXPECT_EQ(ckfile("C:\\HAM"), 0);
  EXPECT_EQ(ckfile("Q:QSL.DAT"), 0);
  write_file(tmp.file("locked.dat"), "x");
  chmod(tmp.file("locked.dat").c_str(), 0);
  if (geteuid() != 0) {
    EXPECT_EQ(ckfile("locked.dat"), 0);
  }
}

// The free bytes that statvfs reports for a path, saturated.
std::uint64_t statvfs_bytes(const std::string& path) {
  struct statvfs vfs;
  if (statvfs(path.c_str(), &vfs) != 0) return 0;
  return saturate_bytes(vfs.f_bavail, vfs.f_frsize);
}

TEST_F(files_test, diskavail_measures_the_drive) {
  std::uint64_t here = statvfs_bytes(".");
  ASSERT_GT(here, 0u);
  // Other writers share the disk: allow a little drift between the calls.
  auto near = [](std::uint64_t a, std::uint64_t b) { return (a > b ? a - b : b - a) < (64u << 20); };
  EXPECT_TRUE(near(diskavail("QSL.DAT"), here));
  EXPECT_TRUE(near(diskavail("NEW.DAT"), here));
  EXPECT_TRUE(near(diskavail("c:QSL.DAT"), statvfs_bytes(cdrive)));
  EXPECT_TRUE(near(free_bytes("C:\\HAM\\QSL.DAT"), statvfs_bytes(cdrive)));
  EXPECT_GT(diskavail("C:\\HAM\\QSL.DAT"), 0u);
  EXPECT_EQ(diskavail("Q:QSL.DAT"), 0u);
  EXPECT_EQ(diskavail("q:"), 0u);
  EXPECT_EQ(free_bytes("NODIR/QSL.DAT"), 0u);
  // Only the first 80 characters count: the unmapped drive is still seen.
  EXPECT_EQ(diskavail(("Q:" + std::string(200, 'X')).c_str()), 0u);
}

// Pieces go out after what the stream held, in order, more of them than
// one call of the system takes; reads at a place leave the stream where
// it was and come short only at the end.
TEST_F(files_test, pieces_written_at_once_and_bytes_read_at_a_place) {
  std::string name = tmp.file("pieces.txt");
  std::FILE* f = std::fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("held ", f);
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) texts.push_back(i % 7 ? std::to_string(i) + "," : "");
  std::vector<std::string_view> pieces(texts.begin(), texts.end());
  EXPECT_EQ(write_pieces(f, pieces), 0);
  std::fclose(f);
  std::string want = "held ";
  for (const std::string& t : texts) want += t;
  EXPECT_EQ(read_file(name), want);

  f = std::fopen(name.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[16] = {};
  int err = -1;
  EXPECT_EQ(read_at(f, buf, 5, 5, err), 5u);
  EXPECT_EQ(std::string(buf, 5), "1,2,3");
  EXPECT_EQ(err, 0);
  EXPECT_EQ(read_at(f, buf, sizeof buf, want.size() - 3, err), 3u);
  EXPECT_EQ(std::string(buf, 3), want.substr(want.size() - 3));
  EXPECT_EQ(err, 0);
  EXPECT_EQ(std::fgetc(f), 'h');
  std::fclose(f);
}

TEST(saturate_bytes, multiplies_and_saturates) {
  EXPECT_EQ(saturate_bytes(3, 4 * 512), 6144u);
  EXPECT_EQ(saturate_bytes(0, 4096), 0u);
  EXPECT_EQ(saturate_bytes(1048575, 4096), 4294963200u);
  EXPECT_EQ(saturate_bytes(1048576, 4096), 4294967296u);
  EXPECT_EQ(saturate_bytes(16113281, 4096), 65999998976u);  // 66 GB
  EXPECT_EQ(saturate_bytes(1, 0xFFFFFFFFu), 0xFFFFFFFFu);
  EXPECT_EQ(saturate_bytes(0xFFFFFFFFFFFFFFFFu, 0xFFFFFFFFFFFFFFFFu), 0xFFFFFFFFFFFFFFFFu);
}

// A drive with far more than 4 GiB free is measured in full (a tmpfs of
// 66 GB, which takes no memory while empty; root only).
TEST_F(files_test, free_space_beyond_4_GiB_is_measured_in_full) {
  tmpmount big(tmp.file("big"), "size=66g");
  if (!big.mounted()) GTEST_SKIP() << "cannot mount a tmpfs (needs root)";
  EXPECT_GT(free_bytes("big/QSL.DAT"), std::uint64_t{65} << 30);
  EXPECT_EQ(free_bytes("big/QSL.DAT"), statvfs_bytes(tmp.file("big")));
}

}  // namespace
