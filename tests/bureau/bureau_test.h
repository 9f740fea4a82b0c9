// Shared fixture of the bureau list tests: a scratch directory as the
// current directory, LBXPATH unset and no installed list.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "labrix/bureau/bureau.h"
#include "platform/datadir.h"
#include "support/harness.h"

class bureau_test : public console_test {
 protected:
  void SetUp() override {
    console_test::SetUp();
    unsetenv("LBXPATH");
    datadirs_set({});
    numpx = 0;
  }
  void TearDown() override {
    unsetenv("LBXPATH");
    datadirs_reset();
    console_test::TearDown();
  }

  // Runs maketbl; "" when it returned (numpx then set), "SCREEN" for the
  // bureau list error screen, or the fatal message of row 8.
  std::string run() {
    int code = exit_code_of([] { numpx = maketbl(); });
    if (code == -1) return "";
    if (code != 255) return "EXIT " + std::to_string(code);
    if (screen_row(2).find("*** ERROR! ***") != std::string::npos) return "SCREEN";
    return fatalmsg();
  }

  // The fatal exit's message: the rows from 8 up to "EXITING PROGRAM!",
  // each without the blanks around it, joined by the blank the message
  // was broken at.
  static std::string fatalmsg() {
    std::string msg;
    for (int row = 8; row <= 25 && screen_row(row).find("EXITING PROGRAM!") == std::string::npos; ++row) {
      std::string r = screen_row(row);
      std::size_t a = r.find_first_not_of(' ');
      if (a == std::string::npos) continue;
      msg += (msg.empty() ? "" : " ") + r.substr(a, r.find_last_not_of(' ') - a + 1);
    }
    return msg;
  }

  // Writes text as BUREAU.LST in the current directory and loads it; the
  // entries as "APX=DPX" in table order, or {run()'s outcome}.
  std::vector<std::string> load(const std::string& text) {
    write_file("BUREAU.LST", text);
    std::string outcome = run();
    if (!outcome.empty()) return {outcome};
    return entries();
  }

  // The loaded table as "APX=DPX", in table order.
  static std::vector<std::string> entries() {
    std::vector<std::string> out;
    for (int i = 0; i < numpx; ++i) out.push_back(std::string(cptr[i].apx) + "=" + cptr[i].dpx);
    return out;
  }

  scratch_dir dir;
};
