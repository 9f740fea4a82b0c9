// The bureau list shipped with the program loads and groups calls as an
// operator would expect.
#include <cstdlib>
#include <cstring>

#include "bureau/bureau_test.h"
#include "labrix/bureau/lookup.h"

namespace {

TEST_F(bureau_test, shipped_list_loads) {
  setenv("LBXPATH", LBX_SOURCE_DIR "/data", 1);
  ASSERT_EQ(run(), "");
  EXPECT_GT(numpx, 1000);
  EXPECT_LT(numpx, 2499);
  for (int i = 1; i < numpx; ++i) ASSERT_LE(std::strcmp(cptr[i - 1].apx, cptr[i].apx), 0) << cptr[i].apx;

  const struct {
    const char* call;
    const char* key;
  } cases[] = {
      {"DL1ABC", "DL"},  {"DA0XYZ", "DL"}, {"W1AW", "K"},   {"N0ABC/P", "K"},   {"G4ABC", "G"},     {"JA1ABC", "JA"},
      {"KH6XYZ", "KH6"}, {"3W3B", "^3W"},  {"XV9A", "^3W"}, {"W1AW/MM", "^^^"}, {"DL/W1AW", "^^^"},
  };
  for (const auto& c : cases) EXPECT_STREQ(findcty(c.call), c.key) << c.call;
}

}  // namespace
