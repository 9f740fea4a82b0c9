#include "support/harness.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "labrix/frame.h"
#include "toolkit/beep.h"
#include "toolkit/windows.h"

void console_test::SetUp() {
  con_init(&keys, 0x07);
  frame_reset(1);
}

void console_test::TearDown() { con_init(nullptr, 0x07); }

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
