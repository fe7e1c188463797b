/*
 * Wraps cairo, pango and librsvg for drawing one PDF page. A Page ties a cairo surface to a
 * FileSink and leaves its pango context on the cairo_t, where each Layout picks it up to measure
 * or draw text. Bytes reach the sink through a callback, whose failures come back as cairo
 * statuses, so finish() has to be called last to learn whether the page was written.
 */
#include "reports/pdf_page.h"

#include <cairo-pdf.h>
#include <librsvg/rsvg.h>

#include <algorithm>

namespace reports::pdf {

namespace {

cairo_status_t to_sink(void* closure, const unsigned char* data, unsigned int length) {
  return static_cast<FileSink*>(closure)->write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// The caller frees the result; Layout does so as soon as pango has its own copy.
PangoFontDescription* andika(double size, bool bold) {
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, "Andika");
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // In the page's own units, whatever the context's resolution.
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  return font;
}

// The page's pango context, kept on its cairo_t.
const cairo_user_data_key_t kContextKey{};

}  // namespace

void set_colour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

Page::Page(FileSink& sink, double width, double height, const std::string& title) {
  // The surface keeps a bare pointer to the sink, so the sink must outlive the Page: destroying an
  // unfinished surface can still write to it.
  surface_ = cairo_pdf_surface_create_for_stream(to_sink, &sink, width, height);
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Dapur Nusantara");
  cr_ = cairo_create(surface_);
  fonts_ = pango_cairo_font_map_new();
  context_ = pango_font_map_create_context(fonts_);
  // No destroy function is given: the cairo_t only borrows the context, and ~Page releases it.
  cairo_set_user_data(cr_, &kContextKey, context_, nullptr);
}

Page::~Page() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
  g_object_unref(context_);
  g_object_unref(fonts_);
}

bool Page::finish(std::string& error) {
  cairo_show_page(cr_);
  // Read before the surface is finished, to keep the first drawing error. Finishing writes out the
  // rest of the document, so a failed write may show only in the surface's status afterwards.
  cairo_status_t status = cairo_status(cr_);
  cairo_surface_finish(surface_);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface_);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(status);
    return false;
  }
  return true;
}

Layout::Layout(cairo_t* cr, const Text& text) : cr_(cr), colour_(text.colour) {
  // Finds the context only on a Page's cairo_t, since kContextKey is private to this file.
  auto* context = static_cast<PangoContext*>(cairo_get_user_data(cr, &kContextKey));
  pango_cairo_update_context(cr, context);
  layout_ = pango_layout_new(context);
  PangoFontDescription* font = andika(text.size, text.bold);
  pango_layout_set_font_description(layout_, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout_, text.text.data(), int(text.text.size()));
  if (text.bold_bytes > 0) {
    PangoAttrList* attrs = pango_attr_list_new();
    PangoAttribute* bold = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
    bold->start_index = 0;
    // Counted in bytes, as pango does, and held to the text's length: "150 gram tepung" with
    // bold_bytes 8 sets "150 gram" in bold.
    bold->end_index = guint(std::min(text.bold_bytes, text.text.size()));
    // The list takes over the attribute, so only the list is released below.
    pango_attr_list_insert(attrs, bold);
    pango_layout_set_attributes(layout_, attrs);
    pango_attr_list_unref(attrs);
  }
  if (text.width > 0) {
    pango_layout_set_width(layout_, int(text.width * PANGO_SCALE));
    // Breaks between words first, and inside a word only when it is wider than the line.
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
  }
  pango_layout_set_alignment(layout_, text.align);
}

Layout::~Layout() { g_object_unref(layout_); }

double Layout::width() const {
  int w = 0, h = 0;
  pango_layout_get_size(layout_, &w, &h);
  // Pango measures in 1/PANGO_SCALE units: 30720 / 1024 gives 30 points.
  return double(w) / PANGO_SCALE;
}

double Layout::height() const {
  int w = 0, h = 0;
  pango_layout_get_size(layout_, &w, &h);
  return double(h) / PANGO_SCALE;
}

double Layout::baseline() const { return double(pango_layout_get_baseline(layout_)) / PANGO_SCALE; }

int Layout::lines() const { return pango_layout_get_line_count(layout_); }

void Layout::draw(double x, double y) const {
  // Brings the colour back afterwards, but cairo does not save the path: the current point stays,
  // so start a new path before an arc or a line will join them.
  cairo_save(cr_);
  set_colour(cr_, colour_);
  cairo_move_to(cr_, x, y);
  pango_cairo_update_layout(cr_, layout_);
  pango_cairo_show_layout(cr_, layout_);
  cairo_restore(cr_);
}

bool draw_svg(cairo_t* cr, std::string_view svg, double x, double y, double w, double h, std::string& error) {
  GError* gerror = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror);
  bool ok = handle != nullptr;
  if (ok) {
    RsvgRectangle viewport{x, y, w, h};
    ok = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    g_object_unref(handle);
  }
  // The message is copied into `error` before the GError that owns it is freed.
  if (!ok) error = gerror ? gerror->message : "the picture does not read";
  if (gerror) g_error_free(gerror);
  return ok;
}

}  // namespace reports::pdf
