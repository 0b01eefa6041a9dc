#include "pdf/redact_links.h"

#include <algorithm>
#include <optional>

#include "model/text_match.h"
#include "pdf/handles.h"
#include "pdf/redact_annots.h"

namespace pdf {

namespace {

// A hair between a kept part and the box, so that the part does not touch it.
constexpr double kClear = 0.01;
// Parts thinner than this, or than a quarter of the area they come from, are no place to click
// (the strips above and below a box over a word).
constexpr double kThinnest = 1;
constexpr double kShare = 0.25;

// `r` without `b`: up to four strips around it.
void subtract(const Rect& r, const Rect& b, std::vector<Rect>& out) {
  if (!r.touches(b)) {
    out.push_back(r);
    return;
  }
  if (b.x0 > r.x0) out.push_back({r.x0, r.y0, b.x0 - kClear, r.y1});
  if (b.x1 < r.x1) out.push_back({b.x1 + kClear, r.y0, r.x1, r.y1});
  const double x0 = std::max(r.x0, b.x0), x1 = std::min(r.x1, b.x1);
  if (b.y0 > r.y0) out.push_back({x0, r.y0, x1, b.y0 - kClear});
  if (b.y1 < r.y1) out.push_back({x0, b.y1 + kClear, x1, r.y1});
}

struct Link {
  int index = 0;
  std::vector<Rect> parts;  // page points
  std::vector<std::string> targets;
};

// The texts a link's target names: its URI, its destination's name, its file. Pointers into
// the objects, at most `max`; returns how many.
int target_texts(fz_context* c, pdf_obj* a, const char** out, int max) {
  int n = 0;
  auto add = [&](pdf_obj* v) {
    if (n < max && pdf_is_string(c, v)) out[n++] = pdf_to_text_string(c, v);
    if (n < max && pdf_is_name(c, v)) out[n++] = pdf_to_name(c, v);
  };
  pdf_obj* action = pdf_dict_get(c, a, PDF_NAME(A));
  pdf_obj* file = pdf_dict_get(c, action, PDF_NAME(F));
  add(pdf_dict_get(c, a, PDF_NAME(Dest)));
  add(pdf_dict_get(c, action, PDF_NAME(URI)));
  add(pdf_dict_get(c, action, PDF_NAME(D)));
  add(file);
  add(pdf_dict_get(c, file, PDF_NAME(F)));
  add(pdf_dict_get(c, file, PDF_NAME(UF)));
  return n;
}

}  // namespace

int trim_links(Document& doc, int page, const std::vector<Rect>& boxes,
               const std::vector<std::string>& censored) {
  if (boxes.empty()) return 0;
  pdf_document* d = doc.raw();
  fz_matrix ctm = fz_identity;
  pdf_obj* page_obj = call("trimming links", [&](fz_context* c) {
    pdf_obj* obj = pdf_lookup_page_obj(c, d, page);
    fz_rect mediabox;
    pdf_page_obj_transform(c, obj, &mediabox, &ctm);
    return obj;
  });
  pdf_obj* annots =
      call([&](fz_context* c) { return pdf_dict_get(c, page_obj, PDF_NAME(Annots)); });
  const int n =
      call([&](fz_context* c) { return pdf_is_array(c, annots) ? pdf_array_len(c, annots) : 0; });

  // The links the boxes reach, their parts left and their targets.
  std::vector<Link> links;
  for (int i = 0; i < n; ++i) {
    std::vector<Rect> areas;
    Link link;
    link.index = i;
    pdf_obj* a = call("trimming links", [&](fz_context* c) {
      pdf_obj* obj = pdf_resolve_indirect(c, pdf_array_get(c, annots, i));
      return is_trimmable_link(c, obj) ? obj : nullptr;
    });
    if (!a) continue;
    const int quads = call([&](fz_context* c) {
      return pdf_array_len(c, pdf_dict_get(c, a, PDF_NAME(QuadPoints))) / 8;
    });
    for (int k = 0; k <= quads; ++k) {
      if (k == quads && !areas.empty()) break;
      const fz_rect r = call("trimming links", [&](fz_context* c) {
        if (k == quads) return fz_transform_rect(pdf_dict_get_rect(c, a, PDF_NAME(Rect)), ctm);
        return fz_transform_rect(
            fz_rect_from_quad(pdf_to_quad(c, pdf_dict_get(c, a, PDF_NAME(QuadPoints)), k)), ctm);
      });
      areas.push_back({r.x0, r.y0, r.x1, r.y1});
    }
    const char* texts[8] = {};
    const int count = call([&](fz_context* c) { return target_texts(c, a, texts, 8); });
    for (int k = 0; k < count; ++k)
      if (texts[k]) link.targets.emplace_back(texts[k]);
    const bool reached = std::any_of(areas.begin(), areas.end(), [&](const Rect& r) {
      return std::any_of(boxes.begin(), boxes.end(), [&](const Rect& b) { return r.touches(b); });
    });
    if (!reached) continue;
    for (const Rect& area : areas) {
      std::vector<Rect> pieces{area};
      for (const Rect& b : boxes) {
        std::vector<Rect> left;
        for (const Rect& r : pieces) subtract(r, b, left);
        pieces = std::move(left);
      }
      const double least = std::max(kThinnest, kShare * std::min(area.width(), area.height()));
      for (const Rect& r : pieces)
        if (r.width() >= least && r.height() >= least) link.parts.push_back(r);
    }
    links.push_back(std::move(link));
  }
  if (links.empty()) return 0;

  std::optional<quorel::TextMatcher> words;
  try {
    if (!censored.empty()) words.emplace(censored, quorel::MatchOptions{});
  } catch (const quorel::PatternError&) {
    words.reset();  // punctuation only: no target names it
  }
  const fz_matrix to_pdf = fz_invert_matrix(ctm);
  // From the last, so that the indices of the ones before stay.
  for (auto it = links.rbegin(); it != links.rend(); ++it) {
    bool named = false;
    if (words)
      for (const std::string& t : it->targets) named = named || !words->find(t).empty();
    const std::vector<Rect> parts = named ? std::vector<Rect>{} : it->parts;
    const int i = it->index;
    call("trimming links", [&](fz_context* c) {
      pdf_obj* a = pdf_resolve_indirect(c, pdf_array_get(c, annots, i));
      auto pdf_rect = [&](const Rect& r) {
        return fz_transform_rect(fz_make_rect(static_cast<float>(r.x0), static_cast<float>(r.y0),
                                              static_cast<float>(r.x1), static_cast<float>(r.y1)),
                                 to_pdf);
      };
      if (parts.empty()) {
        empty_annotation(c, a);
        pdf_array_delete(c, annots, i);
        return;
      }
      // The first part stays the link itself; each other one is a copy of it, without what
      // names the original alone (its structure entry, its name).
      for (size_t k = parts.size(); k-- > 1;) {
        pdf_obj* copy = pdf_copy_dict(c, a);
        fz_var(copy);
        fz_try(c) {
          pdf_dict_del(c, copy, PDF_NAME(QuadPoints));
          pdf_dict_del(c, copy, PDF_NAME(StructParent));
          pdf_dict_dels(c, copy, "NM");
          pdf_dict_put_rect(c, copy, PDF_NAME(Rect), pdf_rect(parts[k]));
          pdf_obj* ref = pdf_add_object_drop(c, d, copy);
          copy = nullptr;
          pdf_array_insert_drop(c, annots, ref, i + 1);
        }
        fz_catch(c) {
          pdf_drop_obj(c, copy);
          fz_rethrow(c);
        }
      }
      pdf_dict_del(c, a, PDF_NAME(QuadPoints));
      pdf_dict_put_rect(c, a, PDF_NAME(Rect), pdf_rect(parts[0]));
    });
  }
  return static_cast<int>(links.size());
}

}  // namespace pdf
