// The figures of every country key after a large load, whose records are
// made on threads and gathered with their keys: the same as counted over
// the chain.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "datafile/dffix.h"

namespace {

class figures_test : public df_test {};

TEST_F(figures_test, a_large_load_counts_labels_and_qso_lines) {
  std::string bytes;
  const char* calls[] = {"DL", "K", "ZS", "XX"};
  for (int i = 0; i < 40000; ++i) {
    qsl r{};
    std::snprintf(r.call, sizeof r.call, "%s%d", calls[i % 4], i);
    if (i % 3) std::strcpy(r.q1, "12 MAR 24 0815Z 14MHz 2xCW 599");
    if (i % 5 == 0) std::strcpy(r.q2, "  1 JAN 25");
    std::strcpy(r.q4, "Tnx 73");
    r.ck = qsl_mark;
    unsigned char img[recsize];
    recimage(&r, img);
    bytes.append(reinterpret_cast<const char*>(img), recsize);
  }
  write_file("QSL.DAT", bytes);
  EXPECT_EQ(rddat("QSL.DAT", 0), 40000);
  std::map<std::string, ctyfig> want;
  ctyfig after;
  for (const qsl* r = head->next; r != tail; r = r->next) {
    if (r == sep) continue;
    ctyfig& f = want[r->cty];
    ++f.labels;
    f.qsos += qsolines(r);
    if (std::strcmp(r->cty, "^") > 0) {
      ++after.labels;
      after.qsos += qsolines(r);
    }
  }
  ASSERT_EQ(want.size(), 4u);
  for (const auto& [cty, f] : want) {
    SCOPED_TRACE(cty);
    EXPECT_EQ(ctycount(cty.c_str()).labels, f.labels);
    EXPECT_EQ(ctycount(cty.c_str()).qsos, f.qsos);
  }
  EXPECT_EQ(nobureau().labels, after.labels);
  EXPECT_EQ(nobureau().qsos, after.qsos);
  EXPECT_EQ(bureaus(), 2);
  EXPECT_GT(after.qsos, 0);
}

}  // namespace
