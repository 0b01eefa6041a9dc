#include "pdf/outline.h"

#include "pdf/handles.h"

namespace pdf {

namespace {

// What one step of the walk gives the caller: plain data across fz_try.
struct Step {
  int done;   // 1: no entry left
  int depth;  // of the entry in `title` and `uri`
};

// Copies at most `size` − 1 bytes of `text` (null: nothing) into `out`, with its end.
void copy_text(char* out, size_t size, const char* text) {
  size_t n = 0;
  for (; text && text[n] && n + 1 < size; ++n) out[n] = text[n];
  out[n] = 0;
}

}  // namespace

// The titles and links only: resolving a link to its page looks the page up (the whole page tree
// for the first one), which a long manual's thousands of entries would do before its first
// screen. A destination is resolved when it is followed.
std::vector<OutlineEntry> read_outline(const Document& doc) {
  pdf_document* raw = doc.raw();
  fz_outline_iterator* it =
      call("outline", [&](fz_context* c) { return fz_new_outline_iterator(c, &raw->super); });
  std::vector<OutlineEntry> out;
  if (!it) return out;
  struct Drop {
    fz_outline_iterator* it;
    ~Drop() { fz_drop_outline_iterator(ctx(), it); }
  } drop{it};
  char title[4096], uri[4096];
  int depth = 0;
  bool first = true;
  // A walk in reading order: an entry, then its children, then its next sibling, climbing
  // when a level ends. Bounded by the entries kept and the depth.
  while (static_cast<int>(out.size()) < MAX_OUTLINE_ENTRIES) {
    const Step step = call("outline", [&](fz_context* c) {
      Step s{0, depth};
      if (!first) {
        int res = depth + 1 < MAX_OUTLINE_DEPTH ? fz_outline_iterator_down(c, it) : -1;
        if (res == 0) {
          s.depth = ++depth;
        } else {
          if (res > 0) fz_outline_iterator_up(c, it);  // an empty level of children
          while (fz_outline_iterator_next(c, it) != 0) {
            if (depth == 0) {
              s.done = 1;
              return s;
            }
            fz_outline_iterator_up(c, it);
            --depth;
          }
          s.depth = depth;
        }
      }
      fz_outline_item* item = fz_outline_iterator_item(c, it);
      if (!item) {
        s.done = 1;
        return s;
      }
      copy_text(title, sizeof title, item->title);
      copy_text(uri, sizeof uri, item->uri);
      return s;
    });
    first = false;
    if (step.done) break;
    out.push_back({title, step.depth, uri});
  }
  return out;
}

OutlineTarget outline_target(const Document& doc, const std::string& uri) {
  if (uri.empty()) return {};
  pdf_document* raw = doc.raw();
  const char* link = uri.c_str();
  float x = 0, y = 0;
  const fz_location loc =
      call("outline", [&](fz_context* c) { return fz_resolve_link(c, &raw->super, link, &x, &y); });
  const int page = call("outline", [&](fz_context* c) {
    return loc.page < 0 ? -1 : fz_page_number_from_location(c, &raw->super, loc);
  });
  OutlineTarget t;
  t.page = page >= 0 && page < doc.page_count() ? page : -1;
  t.y = y > 0 ? y : 0;
  return t;
}

}  // namespace pdf
