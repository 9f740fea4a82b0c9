// Shared by the label output tests: a fresh chain in a scratch directory,
// chains to fill it with, and golden files for the bytes written.
#pragma once

#include <string>
#include <vector>

#include "labrix/chain/chain.h"
#include "support/harness.h"

class labels_test : public chain_fixture {
 protected:
  void SetUp() override;

  scratch_dir dir;
};

// Stores one call with its country key and label lines.
void addcall(const char* call, const char* cty, const char* q1 = "", const char* q2 = "", const char* q3 = "",
             const char* q4 = "");
// Five calls: three with a bureau, two without (one without a country).
void mixedchain();
// n calls, all with a bureau.
void bureauchain(int n);
// The calls of the label walk, in order.
std::vector<std::string> walkcalls();

// Compares bytes with tests/fixtures/labels/name.  A missing reference is
// written from the bytes and fails; a difference writes name-ACTUAL
// beside it and fails.
void golden(const std::string& name, const std::string& bytes);

// The alignment label as the printer gets it.
std::string alignlabel();
