#include "support/harness.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "labrix/chain.h"
#include "labrix/frame.h"
#include "toolkit/beep.h"
#include "toolkit/windows.h"

void console_test::SetUp() {
  con_init(&keys, 0x07);
  frame_reset(1);
}

void console_test::TearDown() { con_init(nullptr, 0x07); }

void chain_fixture::SetUp() {
  console_test::SetUp();
  chain_memlimit(0);
  chain_reset();
  initchn();
  mksep();
}

void chain_fixture::TearDown() {
  chain_memlimit(0);
  chain_reset();
  console_test::TearDown();
}

prefix_table::prefix_table(cpx* table, int n) : saved_cptr(cptr), saved_numpx(numpx) {
  cptr = table;
  numpx = n;
}

prefix_table::~prefix_table() {
  cptr = saved_cptr;
  numpx = saved_numpx;
}

void expect_screen(const std::vector<std::string>& rows) {
  EXPECT_LE(rows.size(), static_cast<std::size_t>(con_rows)) << "more rows than the screen has";
  for (int row = 1; row <= con_rows; ++row) {
    std::string want = static_cast<std::size_t>(row) <= rows.size() ? rows[row - 1] : "";
    if (want.size() < static_cast<std::size_t>(con_cols)) want.resize(con_cols, ' ');
    EXPECT_EQ(screen_row(row), want) << "row " << row;
  }
}

scratch_dir::scratch_dir() {
  char tmpl[] = "/tmp/lbxtest.XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  dir = tmpl;
  old_cwd = std::filesystem::current_path().string();
  std::filesystem::current_path(dir);
}

scratch_dir::~scratch_dir() {
  std::error_code ec;
  std::filesystem::current_path(old_cwd, ec);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(dir, ec);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}
