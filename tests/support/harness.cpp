/*
 * Gives tests a console fed by scripted keys, a fresh chain of call records and a scratch
 * directory to run in, and turns the resulting state into strings they can compare. The chain
 * fixture builds on the console one, setting up after it and tearing down before it. storecall
 * fills the chain that chaindump and chainimages later walk from head to tail, skipping the
 * separator.
 */
#include "support/harness.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "labrix/app/frame.h"
#include "labrix/bureau/lookup.h"
#include "labrix/chain/chain.h"
#include "labrix/chain/route.h"
#include "labrix/datafile/datafile.h"
#include "toolkit/beep.h"
#include "toolkit/windows.h"

void console_test::SetUp() {
  con_init(&keys, 0x07);
  frame_reset(1);
}

// Passes nullptr because keys is a member and dies with the fixture.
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

std::string trimmed(int row) {
  std::string s = screen_row(row);
  std::size_t a = s.find_first_not_of(' ');
  // A blank row must return here, as substr would throw on npos.
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Background above, foreground below: attr(15, 4) gives 0x4f. The masks keep bit 7 clear.
int attr(int fg, int bg) { return (bg & 7) << 4 | (fg & 15); }

qsl* storecall(const char* call, const char* q1, const char* q2, const char* q3, const char* q4) {
  qsl* r = newrec(4);
  EXPECT_NE(r, nullptr) << "no record for " << call;
  if (!r) return nullptr;
  std::strcpy(r->call, call);
  std::strcpy(r->q1, q1);
  std::strcpy(r->q2, q2);
  std::strcpy(r->q3, q3);
  std::strcpy(r->q4, q4);
  // Routed only once the call and its lines are in the record, which routeof reads.
  routing rt = routeof(r);
  putcty(r->cty, sizeof r->cty, rt.call, rt.direct);
  store(r);
  return r;
}

std::vector<std::string> chaindump() {
  std::vector<std::string> out;
  for (const qsl* r = head->next; r != tail; r = r->next)
    if (r != sep)
      out.push_back(std::string(r->call) + "|" + r->q1 + "|" + r->q2 + "|" + r->q3 + "|" + r->q4 + "|" + r->cty);
  return out;
}

std::string chainimages() {
  std::string bytes;
  unsigned char img[recsize];
  for (const qsl* r = head->next; r != tail; r = r->next) {
    if (r == sep) continue;
    recimage(r, img);
    // The explicit length keeps zero bytes within the image.
    bytes.append(reinterpret_cast<const char*>(img), recsize);
  }
  return bytes;
}

void expect_screen(const std::vector<std::string>& rows) {
  EXPECT_LE(rows.size(), static_cast<std::size_t>(con_rows)) << "more rows than the screen has";
  for (int row = 1; row <= con_rows; ++row) {
    std::string want = static_cast<std::size_t>(row) <= rows.size() ? rows[row - 1] : "";
    // Only pads: a row wider than the screen stays too long and fails the comparison.
    if (want.size() < static_cast<std::size_t>(con_cols)) want.resize(con_cols, ' ');
    EXPECT_EQ(screen_row(row), want) << "row " << row;
  }
}

scratch_dir::scratch_dir() {
  char tmpl[] = "/tmp/lbxtest.XXXXXX";
  // mkdtemp writes the name it made into tmpl, so that must be a writable array.
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  dir = tmpl;
  old_cwd = std::filesystem::current_path().string();
  std::filesystem::current_path(dir);
}

scratch_dir::~scratch_dir() {
  std::error_code ec;
  // Leaves the directory before removing it; the error_code overloads report failures without
  // throwing from the destructor.
  std::filesystem::current_path(old_cwd, ec);
  // Gives back owner rights a test may have taken away, which would stop the removal.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(dir, ec);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}
