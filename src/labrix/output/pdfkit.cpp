/*
 * Carries a cairo PDF to a C stream and supplies the font and text bytes drawn on it. The
 * constructor hands cairo the pdfdoc itself as closure, so blocks arrive in write(), which records
 * the first stream error in err_. Callers draw on cr(), may poll failed(), and end with finish(),
 * which turns that error or cairo's own status into words.
 */
#include "labrix/output/pdfkit.h"

#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cstring>

#include "console/cp437.h"

namespace {

// Each byte's glyph as UTF-8.
struct glyphs {
  std::string utf8[256];

  glyphs() {
    for (int b = 0; b < 256; ++b) put_utf8(utf8[b], cp437_glyph(static_cast<unsigned char>(b)));
  }
};

const glyphs& cp437() {
  static const glyphs g;
  return g;
}

// Why cairo failed, in words.
std::string cairowhy(cairo_status_t st) {
  if (st == CAIRO_STATUS_NO_MEMORY) return std::strerror(ENOMEM);
  return cairo_status_to_string(st);
}

// Gives back the font caches of cairo and fontconfig: a PDF is made now
// and then, and the caches would otherwise stay for the rest of the run.
void dropcaches() {
  // Cairo allows this only when none of its objects is alive, so fonts from labelfont must be
  // released before finish() is called.
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace

pdfdoc::pdfdoc(std::FILE* fp, double w, double h)
    : fp_(fp), pdf_(cairo_pdf_surface_create_for_stream(write, this, w, h)) {
  cairo_pdf_surface_set_metadata(pdf_, CAIRO_PDF_METADATA_CREATOR, "LABRIX");
  cr_ = cairo_create(pdf_);
}

pdfdoc::~pdfdoc() {
  if (cr_) cairo_destroy(cr_);
  if (pdf_) cairo_surface_destroy(pdf_);
}

// cairo's write callback: every block to the stream, checked.
cairo_status_t pdfdoc::write(void* closure, const unsigned char* data, unsigned int len) {
  auto* d = static_cast<pdfdoc*>(closure);
  if (d->err_) return CAIRO_STATUS_WRITE_ERROR;
  errno = 0;
  if (std::fwrite(data, 1, len, d->fp_) == len) return CAIRO_STATUS_SUCCESS;
  d->err_ = errno ? errno : EIO;
  return CAIRO_STATUS_WRITE_ERROR;
}

bool pdfdoc::failed() const { return err_ != 0 || cairo_status(cr_) != CAIRO_STATUS_SUCCESS; }

// Finishing the surface can still send blocks through write(), so err_ is read only afterwards;
// the nulled pointers keep the destructor from destroying twice.
std::string pdfdoc::finish() {
  cairo_status_t st = cairo_status(cr_);
  cairo_destroy(cr_);
  cr_ = nullptr;
  cairo_surface_finish(pdf_);
  if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(pdf_);
  cairo_surface_destroy(pdf_);
  pdf_ = nullptr;
  dropcaches();
  if (err_) return std::strerror(err_);
  if (st != CAIRO_STATUS_SUCCESS) return cairowhy(st);
  return "";
}

fontptr labelfont(cairo_font_weight_t weight, double size) {
  cairo_font_face_t* face = cairo_toy_font_face_create(label_font, CAIRO_FONT_SLANT_NORMAL, weight);
  cairo_matrix_t one, ctm;
  cairo_matrix_init_scale(&one, size, size);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* opt = cairo_font_options_create();
  cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
  // The scaled font keeps what it needs of face and options, so both are released here.
  fontptr f(cairo_scaled_font_create(face, &one, &ctm, opt));
  cairo_font_options_destroy(opt);
  cairo_font_face_destroy(face);
  return f;
}

void addglyphs(std::string& out, std::string_view text) {
  const glyphs& g = cp437();
  // unsigned char keeps bytes above 127 from indexing below the table.
  for (unsigned char c : text) out += g.utf8[c];
}
