#include "pdf/words.h"

#include <algorithm>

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

}  // namespace

std::vector<Word> extract_words(const Document& doc, int page) {
  PageRef p =
      PageRef::adopt(call([&](fz_context* c) { return fz_load_page(c, &doc.raw()->super, page); }));
  // Options 0: page-space coordinates, ligatures expanded, white space made spaces.
  fz_stext_options opts = {};
  StextRef text = StextRef::adopt(
      call([&](fz_context* c) { return fz_new_stext_page_from_page(c, p.get(), &opts); }));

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
        fz_rect r = fz_rect_from_quad(ch->quad);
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
