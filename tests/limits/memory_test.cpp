// Memory run out for real: a child process under an address-space limit
// (ulimit -v) fills it with imported calls, then saves them at Quit.  The
// save (and the label outputs) must go through with every call, never end
// in an abort.  Under AddressSanitizer the shadow memory alone exceeds any
// such limit, so these tests run in the plain build only.
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "datafile/dffix.h"
#include "labrix/app/menus.h"
#include "labrix/app/program.h"
#include "labrix/app/quit.h"
#include "labrix/import/readers.h"
#include "limits/child.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// The address space the process takes now, in bytes.
std::size_t vmsize() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A CT label file of n labels.
void ctfile(const char* name, int n) {
  std::FILE* f = std::fopen(name, "wb");
  for (int i = 0; i < n; ++i)
    std::fprintf(f, "Confirming QSO with:  DL%d\r\n14-MAR-24  0815  20M  CW   599\r\n\r\n\r\n\r\n\r\n", i);
  std::fclose(f);
}

// Limits the address space to what the process has now and room bytes
// more, and starts the chain anew under it, as a run under ulimit -v does.
void limit_memory(std::size_t room) {
  rlimit rl{};
  rl.rlim_cur = rl.rlim_max = vmsize() + room;
  setrlimit(RLIMIT_AS, &rl);
  chain_reset();
  initchn();
  mksep();
}

using memory_test = df_test;

}  // namespace

// From the main menu a CT import fills memory and stops with its message;
// Quit and save then writes every call read, and the program ends
// normally.  Memory runs out first by the program's own measure of what
// the records may take, or, with that measure lifted, when the system
// refuses more.
TEST_F(memory_test, calls_that_filled_memory_are_saved_at_quit) {
  if (sanitized) GTEST_SKIP() << "no address-space limit under the sanitizers";
  ctfile("MANY.LBL", 300000);
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused by the system" : "the program's own measure");
    std::remove("QSL.DAT");
    pid_t pid = start_child([this, refused] {
      limit_memory(std::size_t{16} << 20);
      if (refused) chain_memlimit(std::size_t{1} << 50);
      keys.type("IC");
      keys.type("MANY.LBL\r");
      keys.type(" R");   // the memory window; back to the main menu
      keys.type("Q\r");  // quit, saving
      try {
        mainloop();
      } catch (const keys_exhausted&) {
        write_file("screen.txt", screen_dump());
        throw;
      } catch (const exit_event&) {
        write_file("count.txt", std::to_string(totrec));
        throw;
      }
    });
    EXPECT_EQ(status_text(wait_child(pid, 120)), "exit 0") << read_file("screen.txt");
    long count = std::stol("0" + read_file("count.txt"));
    EXPECT_GT(count, 1000);
    EXPECT_LT(count, 300000);  // memory did run out
    EXPECT_EQ(read_file("QSL.DAT").size(), static_cast<std::size_t>(count) * recsize);
  }
}

// Takes every page of address space that is left.
void eat_address_space() {
  while (mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED) {
  }
}

// Writes the screen beside the test, if that can still be done.
void keep_screen() {
  if (std::FILE* f = std::fopen("screen.txt", "w")) {
    std::fputs(screen_dump().c_str(), f);
    std::fclose(f);
  }
}

// The count of labels in a label file.
long labels_in(const std::string& text) {
  long n = 0;
  for (std::size_t at = text.find("Confirming"); at != std::string::npos; at = text.find("Confirming", at + 1)) ++n;
  return n;
}

// The worst case: the calls, and whatever else, have taken the address
// space to its last page.  A label file and the save still go through, on
// their small buffers and what the import gave back.
TEST_F(memory_test, labels_and_the_save_go_through_when_no_page_is_left) {
  if (sanitized) GTEST_SKIP() << "no address-space limit under the sanitizers";
  ctfile("MANY.LBL", 300000);
  pid_t pid = start_child([this] {
    limit_memory(std::size_t{16} << 20);
    keys.type(" ");  // the memory window
    rdimport("MANY.LBL");
    write_file("count.txt", std::to_string(totrec));
    eat_address_space();
    keys.type("WOUT.LBL\r R");  // a label file, its count, back to the main menu
    keys.type("\r");           // Save changes? Y
    try {
      prnmenu();
      quit();
    } catch (const keys_exhausted&) {
      keep_screen();
      throw;
    }
  });
  EXPECT_EQ(status_text(wait_child(pid, 120)), "exit 0") << read_file("screen.txt");
  long count = std::stol("0" + read_file("count.txt"));
  EXPECT_GT(count, 1000);
  EXPECT_EQ(labels_in(read_file("OUT.LBL")), count);
  EXPECT_EQ(read_file("QSL.DAT").size(), static_cast<std::size_t>(count) * recsize);
}
