// Replays every file of the fuzzers' seed corpora and reproducers through
// the same entry functions as the fuzzers, so that the sanitizer builds
// of the tests catch any return of a fault the fuzzers once found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "targets.h"

namespace fs = std::filesystem;

namespace {

// The files of one folder under fuzz/, in name order; READMEs left out.
std::vector<fs::path> inputs(const std::string& kind, const std::string& name) {
  std::vector<fs::path> files;
  fs::path dir = fs::path(LBX_SOURCE_DIR) / "fuzz" / kind / name;
  if (!fs::is_directory(dir)) return files;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().filename().string().rfind("README", 0) != 0) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The bytes of a file.
std::vector<std::uint8_t> bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs every input of a reader's corpus and reproducers to one of the
// outcomes the program defines; a fault aborts the test program.
void replayall(const char* name) {
  const fuzz_target* t = fuzz_find(name);
  ASSERT_NE(t, nullptr);
  std::vector<fs::path> all = inputs("corpus", name);
  EXPECT_FALSE(all.empty()) << "no seed corpus for " << name;
  for (const fs::path& p : inputs("repro", name)) all.push_back(p);
  for (const fs::path& p : all) {
    SCOPED_TRACE(p.string());
    std::vector<std::uint8_t> data = bytes(p);
    int outcome = t->run(data.data(), data.size());
    EXPECT_TRUE(outcome >= fz_done && outcome <= (fz_exit | fz_keys));
  }
}

}  // namespace

TEST(fuzzreplay, bureau) { replayall("bureau"); }
TEST(fuzzreplay, datafile) { replayall("datafile"); }
TEST(fuzzreplay, rdimport) { replayall("rdimport"); }
TEST(fuzzreplay, rdna) { replayall("rdna"); }
TEST(fuzzreplay, rdeqf) { replayall("rdeqf"); }
TEST(fuzzreplay, generic1) { replayall("generic1"); }
TEST(fuzzreplay, generic2) { replayall("generic2"); }
TEST(fuzzreplay, adif) { replayall("adif"); }
TEST(fuzzreplay, history) { replayall("history"); }
