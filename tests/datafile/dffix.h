// A fresh console, chain, small prefix table and scratch directory for the
// tests of the data file, quit and the journal.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "labrix/bureau.h"
#include "labrix/chain.h"
#include "labrix/datafile.h"
#include "labrix/frame.h"
#include "labrix/journal.h"
#include "labrix/lookup.h"
#include "support/harness.h"

// DL and K have bureaus; ZS has none.
inline cpx df_table[] = {{"DA", "DL"}, {"DL", "DL"}, {"K", "K"}, {"W", "K"}, {"ZS", "^ZS"}};

class df_test : public chain_fixture {
 protected:
  void SetUp() override {
    chain_fixture::SetUp();
    std::strcpy(datname, "QSL.DAT");
    dfstat = 0;
    dfdamaged = false;
  }
  void TearDown() override {
    journal_close();
    dfunlock();
    chain_fixture::TearDown();
  }

  // Stores a call with its four lines, as the entry form does.
  static qsl* add(const char* call, const char* q1 = "", const char* q2 = "", const char* q3 = "",
                  const char* q4 = "") {
    qsl* r = newrec(4);
    std::memset(r->call, 0, offsetof(qsl, ck));
    std::strcpy(r->call, call);
    std::strcpy(r->q1, q1);
    std::strcpy(r->q2, q2);
    std::strcpy(r->q3, q3);
    std::strcpy(r->q4, q4);
    std::strcpy(r->cty, findcty(call));
    store(r);
    return r;
  }

  // The call records of the chain, in order (the separator left out).
  static std::vector<std::string> calls() {
    std::vector<std::string> v;
    for (const qsl* r = head->next; r != tail; r = r->next)
      if (r != sep) v.emplace_back(r->call);
    return v;
  }

  // The whole chain as "call|q1|q2|q3|q4|cty" lines, the separator left out.
  static std::vector<std::string> dump() {
    std::vector<std::string> v;
    for (const qsl* r = head->next; r != tail; r = r->next)
      if (r != sep)
        v.push_back(std::string(r->call) + "|" + r->q1 + "|" + r->q2 + "|" + r->q3 + "|" + r->q4 +
                    "|" + r->cty);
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

// The text of a window line: the screen row with the blanks around it cut.
inline std::string trimmed(int row) {
  std::string s = screen_row(row);
  std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}
