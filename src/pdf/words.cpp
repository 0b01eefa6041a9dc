#include "pdf/words.h"

#include <algorithm>

#include "pdf/content_limit.h"
#include "pdf/handles.h"

namespace pdf {

namespace {

// Unicode's White_Space characters. A tab may arrive as U+FFFD: that is not treated as a
// separator, since the same code also stands for any glyph without a known character.
bool is_space(int c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

void append_utf8(std::string& out, int rune) {
  char buf[FZ_UTFMAX];
  int n = fz_runetochar(buf, rune);
  out.append(buf, static_cast<size_t>(n));
}

// The box of a character, in page points. A glyph set with no advance (some fonts give a zero
// width to glyphs placed one by one) has a quad without width: it gets the font's box around
// its origin instead, which holds the glyph's ink, so that a box made from it covers the glyph.
fz_rect char_box(fz_context* c, const fz_stext_line* line, const fz_stext_char* ch) {
  fz_rect r = fz_rect_from_quad(ch->quad);
  if (r.x1 - r.x0 > 0.01 && r.y1 - r.y0 > 0.01) return r;
  if (!ch->font || ch->size <= 0) return r;
  const float dx = line->dir.x, dy = line->dir.y, s = ch->size;
  // Glyph space (y up) to page space (y down) along the line's direction.
  fz_matrix trm = {dx * s, dy * s, dy * s, -dx * s, ch->origin.x, ch->origin.y};
  fz_rect ink = fz_transform_rect(fz_font_bbox(c, ch->font), trm);
  if (fz_is_empty_rect(ink) || fz_is_infinite_rect(ink)) return r;
  return fz_union_rect(r, ink);
}

}  // namespace

void show_hidden_layers(Document& doc) {
  fz_context* c = ctx();
  std::string err;
  fz_try(c) {
    int n = pdf_count_layers(c, doc.raw());
    for (int i = 0; i < n; ++i) pdf_enable_layer(c, doc.raw(), i, 1);
  }
  fz_catch(c) {
    err = caught_message();
  }
  if (!err.empty()) throw Error(err);
}

std::vector<Word> extract_words(const Document& doc, int page) {
  fz_context* c = ctx();
  fz_page* p = nullptr;
  fz_var(p);
  fz_stext_page* text = nullptr;
  fz_var(text);
  std::string err;
  // Options 0: page-space coordinates, ligatures expanded, white space made spaces.
  fz_stext_options opts = {};
  fz_device* dev = nullptr;
  fz_var(dev);
  fz_try(c) {
    p = fz_load_page(c, &doc.raw()->super, page);
    check_content_size(c, pdf_page_from_fz_page(c, p)->obj);
    // The page with its annotations and form fields: a free-text note or a stamp shows words
    // as much as the page does (fz_new_stext_page_from_page would read the content only).
    text = fz_new_stext_page(c, fz_bound_page(c, p));
    dev = fz_new_stext_device(c, text, &opts);
    fz_run_page(c, p, dev, fz_identity, nullptr);
    fz_close_device(c, dev);
  }
  fz_always(c) {
    fz_drop_device(c, dev);
    fz_drop_page(c, p);
  }
  fz_catch(c) {
    err = caught_message();
  }
  StextPtr owner(text);
  if (!err.empty()) throw Error(err);

  std::vector<Word> words;
  Word current;
  bool open = false;
  auto close = [&] {
    if (open) words.push_back(std::move(current));
    current = Word{};
    open = false;
  };
  for (fz_stext_block* block = text->first_block; block; block = block->next) {
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
      for (fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
        if (is_space(ch->c)) {
          close();
          continue;
        }
        fz_rect r = char_box(c, line, ch);
        if (!open) {
          current.x0 = r.x0;
          current.y0 = r.y0;
          current.x1 = r.x1;
          current.y1 = r.y1;
          open = true;
        } else {
          current.x0 = std::min<double>(current.x0, r.x0);
          current.y0 = std::min<double>(current.y0, r.y0);
          current.x1 = std::max<double>(current.x1, r.x1);
          current.y1 = std::max<double>(current.y1, r.y1);
        }
        append_utf8(current.text, ch->c);
      }
      close();  // a word never runs from one line into the next
    }
  }
  return words;
}

}  // namespace pdf
