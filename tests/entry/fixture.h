// A fresh console, chain and small prefix table for each entry-form test.
#pragma once

#include <string>
#include <vector>

#include "labrix/bureau/bureau.h"
#include "labrix/chain/chain.h"
#include "labrix/entry/entry.h"
#include "support/harness.h"

class entry_test : public chain_fixture {
 protected:
  entry_test();

  // Runs the form to its end and checks that it returned 0.
  void run();
  // Runs the form until the script runs out, to look at the screen mid-way.
  void run_until_keys_end();
  // The records between head and tail, the separator included.
  static std::vector<const qsl*> chain();
  // Screen column and row of the cursor.
  static std::pair<int, int> cursor();
  // Screen column and row of a field.
  static std::pair<int, int> at(int fld);

 private:
  prefix_table table;
};

// Keys for one QSO row: each of the seven values followed by ENTER.
std::string qsorow(const std::vector<std::string>& values);
// Keys that pass over an untouched QSO row.
std::string emptyrow();
