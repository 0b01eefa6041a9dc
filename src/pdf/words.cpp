#include "pdf/words.h"

#include <algorithm>
#include <cmath>

#include "pdf/content_limit.h"
#include "pdf/content_work.h"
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

bool without_width(const fz_stext_char* ch) {
  fz_rect r = fz_rect_from_quad(ch->quad);
  return !(r.x1 - r.x0 > 0.01 && r.y1 - r.y0 > 0.01);
}

// A line that runs neither across nor down the page.
bool slanted(const fz_stext_line* line) {
  constexpr float tilt = 0.002f;  // about a tenth of a degree
  return std::fabs(line->dir.x) > tilt && std::fabs(line->dir.y) > tilt;
}

// The censure box of one glyph of a slanted line (see words.h): `ink` shrunk about its centre.
Rect piece_of(const fz_quad& ink) {
  constexpr float keep = 0.8f;
  const fz_point mid = {(ink.ll.x + ink.ur.x) / 2, (ink.ll.y + ink.ur.y) / 2};
  auto in = [&](fz_point p) {
    return fz_make_point(mid.x + (p.x - mid.x) * keep, mid.y + (p.y - mid.y) * keep);
  };
  fz_rect r = fz_rect_from_quad({in(ink.ul), in(ink.ur), in(ink.ll), in(ink.lr)});
  return {r.x0, r.y0, r.x1, r.y1};
}

// The page with its annotations and form fields: a free-text note or a stamp shows words as
// much as the page does (fz_new_stext_page_from_page would read the content only). Options:
// page-space coordinates, ligatures expanded, white space made spaces, and `flags`.
StextRef page_text(const Document& doc, int page, int flags) {
  check_page_work(doc.raw(), page);
  const MemoryCeiling ceiling(kMaxPageMemory);
  PageRef p =
      PageRef::adopt(call([&](fz_context* c) { return fz_load_page(c, &doc.raw()->super, page); }));
  fz_stext_options opts = {};
  opts.flags = flags;
  StextRef text = StextRef::adopt(call([&](fz_context* c) {
    check_content_size(c, pdf_page_from_fz_page(c, p.get())->obj);
    return fz_new_stext_page(c, fz_bound_page(c, p.get()));
  }));
  call([&](fz_context* c) {
    fz_device* dev = fz_new_stext_device(c, text.get(), &opts);
    fz_try(c) {
      fz_run_page(c, p.get(), dev, fz_identity, nullptr);
      fz_close_device(c, dev);
    }
    fz_always(c) {
      fz_drop_device(c, dev);
    }
    fz_catch(c) {
      fz_rethrow(c);
    }
  });
  return text;
}

// The ink boxes of the glyphs set without advance (some fonts give a zero width to glyphs
// placed one by one, and their quads have no width): a box made from the quad would cover
// nothing; and of the glyphs of slanted lines, for their pieces. Read from a second extraction
// measuring the glyphs' outlines, on such pages only.
class InkBoxes {
  // The glyph's outline (a Type 3 glyph's drawing, whose outline the extraction does not
  // measure), when the font tells which glyph the character is; else the font's box.
  static fz_rect outline_box(const fz_stext_line* line, const fz_stext_char* ch) {
    fz_rect out = fz_empty_rect;
    if (!ch->font || ch->size <= 0) return out;
    fz_context* c = ctx();
    const float dx = line->dir.x, dy = line->dir.y, s = ch->size;
    // Glyph space (y up) to page space (y down) along the line's direction.
    const fz_matrix trm = {dx * s, dy * s, dy * s, -dx * s, ch->origin.x, ch->origin.y};
    fz_font* font = ch->font;
    const int code = ch->c;
    fz_var(out);
    fz_try(c) {
      int gid = fz_encode_character(c, font, code);
      if (gid == 0 && font->t3procs && code > 0 && code < 256 && font->t3procs[code]) gid = code;
      out = fz_transform_rect(
          gid > 0 ? fz_bound_glyph(c, font, gid, fz_identity) : fz_font_bbox(c, font), trm);
      if (fz_is_infinite_rect(out)) out = fz_empty_rect;
    }
    fz_catch(c) {
      out = fz_empty_rect;  // no better box: the word's own stays, and a box without area fails
    }
    return out;
  }

 public:
  InkBoxes(const Document& doc, int page, const fz_stext_page* text) {
    bool needed = false;
    for (const fz_stext_block* b = text->first_block; b && !needed; b = b->next)
      if (b->type == FZ_STEXT_BLOCK_TEXT)
        for (const fz_stext_line* l = b->u.t.first_line; l && !needed; l = l->next)
          for (const fz_stext_char* ch = l->first_char; ch && !needed; ch = ch->next)
            needed = !is_space(ch->c) && (without_width(ch) || slanted(l));
    if (!needed) return;
    StextRef ink = page_text(doc, page, FZ_STEXT_ACCURATE_BBOXES);
    for (const fz_stext_block* b = ink->first_block; b; b = b->next)
      if (b->type == FZ_STEXT_BLOCK_TEXT)
        for (const fz_stext_line* l = b->u.t.first_line; l; l = l->next)
          for (const fz_stext_char* ch = l->first_char; ch; ch = ch->next)
            glyphs_.push_back({ch->origin, ch->c, fz_rect_from_quad(ch->quad), ch->quad});
    std::sort(glyphs_.begin(), glyphs_.end(),
              [](const Glyph& a, const Glyph& b) { return a.origin.x < b.origin.x; });
  }

  // The box of `ch` in page points: its quad's, or for a glyph without advance its ink joined
  // to the quad's height.
  fz_rect box(const fz_stext_line* line, const fz_stext_char* ch) const {
    fz_rect r = fz_rect_from_quad(ch->quad);
    if (!without_width(ch)) return r;
    if (const Glyph* g = find(ch)) return fz_union_rect(r, g->ink);
    fz_rect ink = outline_box(line, ch);
    return fz_is_empty_rect(ink) ? r : fz_union_rect(r, ink);
  }

  // The censure box of `ch` on a slanted line, from its ink (its quad when the outline has none).
  Rect piece(const fz_stext_char* ch) const {
    const Glyph* g = find(ch);
    return piece_of(g ? g->quad : ch->quad);
  }

 private:
  struct Glyph {
    fz_point origin;
    int c;
    fz_rect ink;
    fz_quad quad;
  };
  // The glyph of the second extraction at `ch`'s origin, by its character.
  const Glyph* find(const fz_stext_char* ch) const {
    constexpr float near = 0.02f;
    auto g = std::lower_bound(glyphs_.begin(), glyphs_.end(), ch->origin.x - near,
                              [](const Glyph& e, float x) { return e.origin.x < x; });
    for (; g != glyphs_.end() && g->origin.x < ch->origin.x + near; ++g)
      if (g->c == ch->c && std::fabs(g->origin.y - ch->origin.y) < near &&
          g->ink.x1 - g->ink.x0 > 0.01)
        return &*g;
    return nullptr;
  }
  std::vector<Glyph> glyphs_;
};

}  // namespace

std::vector<Word> extract_words(const Document& doc, int page) {
  StextRef text = page_text(doc, page, 0);
  const InkBoxes ink(doc, page, text.get());

  std::vector<Word> words;
  Word current;
  bool open = false;
  int line_number = 0;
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
        fz_rect r = ink.box(line, ch);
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
        if (slanted(line)) current.pieces.push_back(ink.piece(ch));
        current.vertical = !slanted(line) && std::fabs(line->dir.y) > std::fabs(line->dir.x);
        current.char_boxes.push_back({r.x0, r.y0, r.x1, r.y1});
        current.line = line_number;
        append_utf8(current.text, ch->c);
      }
      close();  // a word never runs from one line into the next
      ++line_number;
    }
  }
  return words;
}

}  // namespace pdf
