// Every allocation through operator new refused, as a process whose memory
// is gone to the last byte meets it.  Whatever cannot go on says so and
// the main menu comes back; nothing aborts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "datafile/dffix.h"
#include "labrix/app/program.h"
#include "labrix/datafile/datafile.h"
#include "limits/child.h"

namespace {

// While set, operator new refuses every request.
bool refuse_all = false;

}  // namespace

void* operator new(std::size_t n) {
  void* p = refuse_all ? nullptr : std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return refuse_all ? nullptr : std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

class refused_test : public df_test {};

}  // namespace

// With nothing to be had, the main menu still comes (without its status
// row), and a save that cannot even map the data file's name says so: the
// calls stay, the files on the disk are as they were.
TEST_F(refused_test, with_no_memory_at_all_quit_says_so_and_keeps_everything) {
  write_file("QSL.DAT", image("K1OLD"));
  dfstat = df_existing;
  for (int i = 0; i < 300; ++i) storecall(("DL" + std::to_string(i) + "ABC").c_str());
  pid_t pid = start_child([this] {
    keys.type("Q\r");  // Quit, saving
    refuse_all = true;
    try {
      mainloop();
    } catch (const keys_exhausted&) {
      refuse_all = false;
      write_file("screen.txt", screen_dump() + "\ncalls " + std::to_string(totrec));
      throw;
    }
  });
  EXPECT_EQ(status_text(wait_child(pid, 60)), "exit 200");  // alive, waiting for a key
  std::string shown = read_file("screen.txt");
  EXPECT_NE(shown.find("ERROR - NOT ENOUGH MEMORY TO FINISH THIS!"), std::string::npos) << shown;
  EXPECT_NE(shown.find("calls 300"), std::string::npos) << shown;
  EXPECT_TRUE(read_file("QSL.DAT") == image("K1OLD"));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"QSL.DAT", "screen.txt"}));
}
