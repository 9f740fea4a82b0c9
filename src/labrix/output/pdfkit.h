// What the PDF outputs share: a document written to a stream through
// cairo, the label font, and text bytes as the screen shows them.
#pragma once

#include <cairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

// The font the labels are set in, found through fontconfig.
inline constexpr const char* label_font = "DejaVu Sans Mono";

// A PDF document of pages w x h points written to a stream as it is made.
class pdfdoc {
 public:
  pdfdoc(std::FILE* fp, double w, double h);
  ~pdfdoc();
  pdfdoc(const pdfdoc&) = delete;
  pdfdoc& operator=(const pdfdoc&) = delete;

  cairo_t* cr() const { return cr_; }
  // True once a write or cairo has failed: the drawing may stop.
  bool failed() const;
  // Ends the document and gives back the font caches: "" when every byte
  // went out, else why not.
  std::string finish();

 private:
  std::FILE* fp_;
  int err_ = 0;  // the first write error
  cairo_surface_t* pdf_;
  cairo_t* cr_;
  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int len);
};

struct fontdel {
  void operator()(cairo_scaled_font_t* f) const { cairo_scaled_font_destroy(f); }
};
using fontptr = std::unique_ptr<cairo_scaled_font_t, fontdel>;

// The label font in the given weight and size, unhinted so that its
// measures scale exactly.
fontptr labelfont(cairo_font_weight_t weight, double size);

// Appends the glyphs of text's bytes to out as UTF-8: the characters the
// screen shows for them.
void addglyphs(std::string& out, std::string_view text);
