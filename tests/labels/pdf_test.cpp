// PDF label sheets: pages, the place of every word, the order of the
// labels and the first label used, read back with poppler.
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "console/cp437.h"
#include "labfix.h"
#include "labrix/output/labelwalk.h"
#include "labrix/output/pdf.h"
#include "pdffix.h"

namespace {

// Writes the chain's labels onto sheet s from label first; "" or why not.
std::string writepdf(const std::string& path, const sheet& s, int first) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::string why = wtsheets(f, s, first);
  std::fclose(f);
  return why;
}

// The words of a label's text, one blank between them, as the label walk
// gives them.
std::vector<std::string> walkwords() {
  std::vector<std::string> labels;
  for (qsl* r = labfirst("BAD FIRST"); labgives(r); r = labnext(r, "BAD NEXT")) {
    std::istringstream in(labtext(r, "\n", ""));
    std::string all;
    for (std::string w; in >> w;) all += (all.empty() ? "" : " ") + w;
    labels.push_back(all);
  }
  return labels;
}

// n - 1 calls with a bureau and one without, so the "NO BUREAU!" label
// stands second last.
void chainof(int n) {
  for (int i = 0; i < n - 2; ++i) {
    std::string call = "DL" + std::to_string(100 + i);
    addcall(call.c_str(), "DL", "02-JAN-24  1200  20M  SSB  59", "", "03-JAN-24  1300  40M  CW   599", "      Tnx QSO");
  }
  addcall("XX9AA", "^^^", "14-MAR-24  0815  40M  CW   599");
}

}  // namespace

TEST_F(labels_test, pdf_sheets_hold_every_label_inside_its_label_in_walk_order) {
  for (const sheet& s : shippedsheets()) {
    for (int first : {1, s.per()}) {
      chain_reset();
      initchn();
      mksep();
      chainof(s.per() + 1);
      ASSERT_EQ(writepdf("T.PDF", s, first), "") << s.name;
      pdfread r = readpdf("T.PDF");
      int labels = s.per() + 1;
      EXPECT_EQ(r.pages, (first - 1 + labels + s.per() - 1) / s.per()) << s.name << " from " << first;
      EXPECT_NEAR(r.pw, s.pw, 0.01) << s.name;
      EXPECT_NEAR(r.ph, s.ph, 0.01) << s.name;
      std::map<std::pair<int, int>, std::string> want;
      std::vector<std::string> texts = walkwords();
      ASSERT_EQ(texts.size(), static_cast<std::size_t>(labels));
      EXPECT_EQ(texts[texts.size() - 2].substr(0, 31), "Confirming QSO with: NO BUREAU!");
      for (int i = 0; i < labels; ++i) {
        int g = first - 1 + i;
        want[{g / s.per() + 1, g % s.per()}] = texts[i];
      }
      EXPECT_EQ(bylabel(s, r.words), want) << s.name << " from " << first;
    }
  }
}

TEST_F(labels_test, pdf_of_an_empty_chain_is_one_blank_page) {
  for (const sheet& s : shippedsheets()) {
    ASSERT_EQ(writepdf("T.PDF", s, 2), "");
    pdfread r = readpdf("T.PDF");
    EXPECT_EQ(r.pages, 1) << s.name;
    EXPECT_TRUE(r.words.empty()) << s.name;
  }
}

TEST_F(labels_test, pdf_shows_bytes_as_the_screen_does) {
  // CP437: 0x81 u-umlaut, 0x01 smiling face, 0xC9 double frame corner,
  // 0xE1 sharp s, 0x9C pound sign.
  addcall("OE1\x81X", "OE",
          "\x01 \xC9\xCD\xBB \xE1 \x9C"
          "5");
  sheet s = shippedsheets()[0];
  ASSERT_EQ(writepdf("T.PDF", s, 1), "");
  EXPECT_EQ(bylabel(s, readpdf("T.PDF").words),
            (std::map<std::pair<int, int>, std::string>{
                {{1, 0}, "Confirming QSO with: OE1\u00FCX \u263A \u2554\u2550\u2557 \u00DF \u00A35"}}));
}

TEST_F(labels_test, pdf_write_failures_are_told_and_lose_no_calls) {
  for (int calls : {1, 3000}) {
    chain_reset();
    initchn();
    mksep();
    bureauchain(calls);
    EXPECT_EQ(writepdf("/dev/full", shippedsheets()[0], 1), "No space left on device") << calls;
    EXPECT_EQ(walkcalls().size(), static_cast<std::size_t>(calls));
  }
}

TEST_F(labels_test, pdf_font_has_a_glyph_for_every_byte) {
  // The font has each character the screen shows (glyph 0 is the box of a
  // missing one).
  cairo_font_face_t* face = cairo_toy_font_face_create(label_font, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_matrix_t m;
  cairo_matrix_init_identity(&m);
  cairo_font_options_t* opt = cairo_font_options_create();
  cairo_scaled_font_t* font = cairo_scaled_font_create(face, &m, &m, opt);
  for (int b = 1; b < 256; ++b) {
    std::string one;
    put_utf8(one, cp437_glyph(static_cast<unsigned char>(b)));
    cairo_glyph_t* g = nullptr;
    int n = 0;
    ASSERT_EQ(cairo_scaled_font_text_to_glyphs(font, 0, 0, one.c_str(), -1, &g, &n, nullptr, nullptr, nullptr),
              CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(n, 1) << b;
    if (n == 1) {
      EXPECT_NE(g[0].index, 0u) << "no glyph for byte " << b;
    }
    cairo_glyph_free(g);
  }
  cairo_scaled_font_destroy(font);
  cairo_font_options_destroy(opt);
  cairo_font_face_destroy(face);

  // Bytes 1 to 255 over two labels, 34 a line, read back as text: every
  // character comes out as the screen shows it.
  std::string want;
  for (int b = 1; b < 256; ++b) {
    char32_t u = cp437_glyph(static_cast<unsigned char>(b));
    if (u != U' ' && u != 0xA0) put_utf8(want, u);
  }
  for (int from : {1, 137}) {
    std::string lines[4];
    for (int i = 0; i < 4 * 34 && from + i < 256; ++i) lines[i / 34] += static_cast<char>(from + i);
    addcall("X", "DL", lines[0].c_str(), lines[1].c_str(), lines[2].c_str(), lines[3].c_str());
  }
  ASSERT_EQ(writepdf("T.PDF", shippedsheets()[1], 1), "");
  std::string got;
  for (const pdfword& w : readpdf("T.PDF").words)
    if (w.text != "Confirming" && w.text != "QSO" && w.text != "with:" && w.text != "X") got += w.text;
  EXPECT_EQ(got, want);
}
