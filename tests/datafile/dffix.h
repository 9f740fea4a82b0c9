// A fresh console, chain, small prefix table and scratch directory for the
// tests of the data file, quit and the journal.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "labrix/bureau/bureau.h"
#include "labrix/bureau/lookup.h"
#include "labrix/chain/chain.h"
#include "labrix/datafile/datafile.h"
#include "labrix/datafile/journal.h"
#include "support/harness.h"

// DL and K have bureaus; ZS has none.
inline cpx df_table[] = {{"DA", "DL"}, {"DL", "DL"}, {"K", "K"}, {"W", "K"}, {"ZS", "^ZS"}};

class df_test : public chain_fixture {
 protected:
  void SetUp() override {
    chain_fixture::SetUp();
    std::strcpy(datname, "QSL.DAT");
    dfstat = df_new;
    dfdamaged = false;
  }
  void TearDown() override {
    journal_close();
    dfunlock();
    chain_fixture::TearDown();
  }

  // The call records of the chain, in order (the separator left out).
  static std::vector<std::string> calls() {
    std::vector<std::string> v;
    for (const qsl* r = head->next; r != tail; r = r->next)
      if (r != sep) v.emplace_back(r->call);
    return v;
  }

  // Forgets the chain, as a new run would start.
  static void newrun() {
    journal_close();
    chain_reset();
    initchn();
    mksep();
  }

  scratch_dir dir;

 private:
  prefix_table table{df_table};
};

// A record image with a call and the marker, zeros elsewhere.
inline std::string image(const std::string& call, short ck = qsl_mark) {
  std::string img(recsize, '\0');
  img.replace(0, call.size(), call);
  img[img_ck] = static_cast<char>(ck & 0xff);
  img[img_ck + 1] = static_cast<char>((ck >> 8) & 0xff);
  return img;
}
