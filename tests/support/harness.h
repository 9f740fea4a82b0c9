// Test support: a headless console installed fresh for every test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/headless.h"
#include "console/pckeys.h"

class console_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  headless keys;  // type() and press() queue keys; bells counts beeps
};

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
