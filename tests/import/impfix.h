// Shared by the import tests: a fresh console, chain and small prefix table
// in a scratch directory, the fixture files, and readable forms of labels
// and records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "labrix/bureau/bureau.h"
#include "labrix/chain/chain.h"
#include "labrix/import/readframe.h"
#include "support/harness.h"

class import_test : public chain_fixture {
 protected:
  import_test();

  scratch_dir dir;

 private:
  prefix_table table;
};

// The bytes of tests/fixtures/import/name.
std::string fixture(const std::string& name);
// A label as "call|q1|q2|q3|q4", with its flaws as " [cut,short]".
std::string show(const implabel& lab);
// Every label a reader takes from bytes, shown.
std::vector<std::string> parsed(impparse parse, std::string_view bytes);
// The bytes with every CR LF made end.
std::string relined(const std::string& bytes, const std::string& end);
