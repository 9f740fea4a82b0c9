// Test support: a headless console installed fresh for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "console/headless.h"
#include "console/pckeys.h"
#include "labrix/bureau/bureau.h"
#include "labrix/chain/chain.h"

class console_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  headless keys;  // type() and press() queue keys; bells counts beeps
};

// A console test with a fresh chain (head, separator and tail, no memory
// limit), emptied again afterwards.
class chain_fixture : public console_test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// A small prefix table in force while the object lives, in place of the
// one the bureau list gave; the one before comes back afterwards.
class prefix_table {
 public:
  template <std::size_t N>
  explicit prefix_table(cpx (&table)[N]) : prefix_table(table, static_cast<int>(N)) {}
  prefix_table(cpx* table, int n);
  ~prefix_table();
  prefix_table(const prefix_table&) = delete;
  prefix_table& operator=(const prefix_table&) = delete;

 private:
  cpx* saved_cptr;
  int saved_numpx;
};

// Runs f until the key script runs out; true when it did, false when f
// returned first.
template <class F>
bool runs_out(F&& f) {
  try {
    f();
  } catch (const keys_exhausted&) {
    return true;
  }
  return false;
}

// The text of a screen row with the blanks around it cut.
std::string trimmed(int row);
// The attribute of colours fg on bg.
int attr(int fg, int bg);

// Stores a call with its four lines and the country key of its routing
// (routeof), as the entry form does; nullptr (and a failure) when newrec
// refused.
qsl* storecall(const char* call, const char* q1 = "", const char* q2 = "", const char* q3 = "", const char* q4 = "");
// The call records of the chain as "call|q1|q2|q3|q4|cty", in order, the
// separator left out.
std::vector<std::string> chaindump();
// The data file images of the call records of the chain, in order, the
// separator left out: the bytes a save writes.
std::string chainimages();

// Expects the whole screen to show rows, each padded with blanks to 80
// columns, and blank rows below the last one given; names every row that
// differs.
void expect_screen(const std::vector<std::string>& rows);

// Runs f and returns the exit code it ended the program with, or -1 when
// it returned normally.
template <class F>
int exit_code_of(F&& f) {
  try {
    f();
  } catch (const exit_event& e) {
    return e.code;
  }
  return -1;
}

// A scratch directory made for one test and removed after it; the test
// runs with it as the current directory.
class scratch_dir {
 public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  const std::string& path() const { return dir; }
  std::string file(const std::string& name) const { return dir + "/" + name; }

 private:
  std::string dir;
  std::string old_cwd;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
