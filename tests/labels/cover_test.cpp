// Cover labels in the PDF label sheets: one in front of every bureau
// group with its figures, none in front of the "NO BUREAU!" group, read
// back with poppler; without them the text of the PDF is as it always was.
#include <cstdlib>
#include <string>

#include "labfix.h"
#include "labrix/output/pdfout.h"
#include "pdffix.h"
#include "platform/datadir.h"

namespace {

class covers : public labels_test {
 protected:
  void SetUp() override {
    labels_test::SetUp();
    unsetenv("LBXPATH");
    datadirs_set({LBX_SOURCE_DIR "/data"});
  }
  void TearDown() override {
    datadirs_reset();
    labels_test::TearDown();
  }
};

}  // namespace

TEST_F(covers, without_cover_labels_the_text_is_as_before) {
  mixedchain();
  keys.type("\rA4\r");
  EXPECT_EQ(wtpdf(), 0);
  EXPECT_EQ(keys.left(), 0u);
  golden("mixed-l7160-4.txt", pdftext("LABELS.PDF"));
}
