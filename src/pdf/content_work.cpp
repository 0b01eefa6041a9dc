#include "pdf/content_work.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "pdf/content_limit.h"
#include "pdf/handles.h"

namespace pdf {

namespace {

using Clock = std::chrono::steady_clock;

// Costs saturate here, far past the bounds and far from overflowing a sum of two.
constexpr std::int64_t kCap = std::int64_t{1} << 60;

std::int64_t plus(std::int64_t a, std::int64_t b) {
  return std::min(kCap, a + b);
}
std::int64_t times(std::int64_t uses, std::int64_t cost) {
  if (uses == 0 || cost == 0) return 0;
  return cost > kCap / uses ? kCap : uses * cost;
}

// A form drawn by a stream: its object, and how many times in a row.
struct Use {
  int num;
  pdf_obj* form;  // the reference, borrowed from the resources that name it
  std::int64_t times;
};

// What one stream asks for by itself, filled by `scan` (C calls only; the uses live in MuPDF's
// memory so that an error thrown mid-way leaks nothing).
struct Scan {
  std::int64_t operations = 0;
  std::int64_t glyphs = 0;
  std::int64_t bytes = 0;
  Use* uses = nullptr;
  size_t count = 0, capacity = 0;
  pdf_obj* const* resources = nullptr;  // innermost first, as the interpreter looks names up
  size_t depth = 0;
  Clock::time_point deadline{};
  bool timed = false;
  bool late = false;
};

pdf_obj* lookup_xobject(fz_context* c, const Scan* s, const char* name) {
  for (size_t i = 0; i < s->depth; ++i) {
    pdf_obj* x = pdf_dict_gets(c, pdf_dict_get(c, s->resources[i], PDF_NAME(XObject)), name);
    if (x) return x;
  }
  return nullptr;
}

void note_form(fz_context* c, Scan* s, const char* name) {
  pdf_obj* x = lookup_xobject(c, s, name);
  if (!pdf_is_stream(c, x) ||
      !pdf_name_eq(c, pdf_dict_get(c, x, PDF_NAME(Subtype)), PDF_NAME(Form)))
    return;  // an image, or nothing the interpreter would draw
  const int num = pdf_to_num(c, x);
  if (s->count > 0 && s->uses[s->count - 1].num == num) {
    ++s->uses[s->count - 1].times;
    return;
  }
  if (s->count == s->capacity) {
    size_t grown = s->capacity ? s->capacity * 2 : 16;
    s->uses = static_cast<Use*>(fz_realloc(c, s->uses, grown * sizeof(Use)));
    s->capacity = grown;
  }
  s->uses[s->count++] = {num, x, 1};
}

// The data of an inline image, after its ID: up to the EI that ends it.
void skip_inline_image(fz_context* c, fz_stream* stm) {
  int before = ' ';
  for (int ch = fz_read_byte(c, stm); ch != EOF; ch = fz_read_byte(c, stm)) {
    if (ch == 'E' && before <= ' ' && fz_peek_byte(c, stm) == 'I') {
      fz_read_byte(c, stm);
      const int after = fz_peek_byte(c, stm);
      if (after == EOF || after <= ' ' || after == '/' || after == '<') return;
    }
    before = ch;
  }
}

bool shows_text(const char* op) {
  return !strcmp(op, "Tj") || !strcmp(op, "TJ") || !strcmp(op, "'") || !strcmp(op, "\"");
}

// Tokenises `stm` into `s`: operators, the bytes of the strings the text operators show, and the
// forms drawn. Stops early once the stream alone passes a bound, or at the deadline.
void scan(fz_context* c, fz_stream* stm, Scan* s) {
  pdf_lexbuf buf;
  pdf_lexbuf_init(c, &buf, PDF_LEXBUF_SMALL);
  fz_try(c) {
    std::int64_t strings = 0;  // string bytes since the last operator
    char name[256] = "";
    for (long n = 1;; ++n) {
      const pdf_token tok = pdf_lex(c, stm, &buf);
      if (tok == PDF_TOK_EOF) break;
      if (tok == PDF_TOK_NAME) {
        fz_strlcpy(name, buf.scratch, sizeof name);
      } else if (tok == PDF_TOK_STRING) {
        strings += static_cast<std::int64_t>(buf.len);
      } else if (tok == PDF_TOK_KEYWORD) {
        ++s->operations;
        if (shows_text(buf.scratch))
          s->glyphs += strings;
        else if (!strcmp(buf.scratch, "Do") && name[0])
          note_form(c, s, name);
        else if (!strcmp(buf.scratch, "ID"))
          skip_inline_image(c, stm);
        strings = 0;
        name[0] = 0;
        if (s->operations > kMaxPageOperations || s->glyphs > kMaxPageGlyphs ||
            static_cast<std::int64_t>(s->count) > kMaxPageFormUses)
          break;
      }
      if (s->timed && (n & 0xFFFF) == 0 && Clock::now() > s->deadline) {
        s->late = true;
        break;
      }
    }
    s->bytes = static_cast<std::int64_t>(fz_tell(c, stm));
  }
  fz_always(c) {
    pdf_lexbuf_fin(c, &buf);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

class Counter {
 public:
  // `where` prefixes every message; `subject` names what is read ("the page").
  Counter(pdf_document* doc, std::string where, std::string subject,
          std::chrono::milliseconds bound)
      : doc_(doc), where_(std::move(where)), subject_(std::move(subject)) {
    if (bound.count() > 0) {
      timed_ = true;
      deadline_ = Clock::now() + bound;
    }
  }

  // The work of the stream (or array of streams) `contents` drawn with `resources` (innermost
  // first), itself and through the forms it draws.
  PageWork stream(pdf_obj* contents, const std::vector<pdf_obj*>& resources) {
    if (!contents) return {};
    Scan s;
    s.resources = resources.data();
    s.depth = resources.size();
    s.timed = timed_;
    s.deadline = deadline_;
    Scan* sp = &s;
    pdf_document* doc = doc_;
    try {
      call([&](fz_context* c) {
        fz_stream* stm = pdf_open_contents_stream(c, doc, contents);
        fz_try(c) {
          scan(c, stm, sp);
        }
        fz_always(c) {
          fz_drop_stream(c, stm);
        }
        fz_catch(c) {
          fz_rethrow(c);
        }
      });
    } catch (const Error& e) {
      fz_free(ctx(), s.uses);
      throw Error(where_ + e.what(), e.transient());
    }
    std::vector<Use> uses(s.uses, s.uses + s.count);
    fz_free(ctx(), s.uses);
    if (s.late) throw Error(where_ + subject_ + " takes too long to read");

    PageWork work{s.operations, s.glyphs, 0, s.bytes};
    for (const Use& u : uses) {
      if (over(work)) break;
      const PageWork one = form(u.num, u.form, resources);
      work.operations = plus(work.operations, times(u.times, one.operations));
      work.glyphs = plus(work.glyphs, times(u.times, one.glyphs));
      work.form_uses = plus(work.form_uses, times(u.times, plus(one.form_uses, 1)));
      work.bytes = plus(work.bytes, times(u.times, one.bytes));
    }
    return work;
  }

  // The work of form `num` drawn from content whose resources are `outer`.
  PageWork form(int num, pdf_obj* obj, const std::vector<pdf_obj*>& outer) {
    if (std::find(path_.begin(), path_.end(), num) != path_.end()) {
      std::string chain;
      for (auto it = std::find(path_.begin(), path_.end(), num); it != path_.end(); ++it)
        chain += std::to_string(*it) + " -> ";
      throw Error(where_ + "the form " + std::to_string(num) + " draws itself (" + chain +
                  std::to_string(num) + ")");
    }
    pdf_obj* own = call([&](fz_context* c) { return pdf_dict_get(c, obj, PDF_NAME(Resources)); });
    // A form without resources of its own takes those of whoever draws it.
    const std::pair<int, pdf_obj*> key{num, own ? nullptr : (outer.empty() ? nullptr : outer[0])};
    if (auto it = known_.find(key); it != known_.end()) return it->second;
    std::vector<pdf_obj*> inner;
    if (own) inner.push_back(own);
    inner.insert(inner.end(), outer.begin(), outer.end());
    path_.push_back(num);
    const PageWork work = stream(obj, inner);
    path_.pop_back();
    known_.emplace(key, work);
    return work;
  }

  // Throws when `work` passes a bound.
  void check(const PageWork& work) const {
    if (work.operations > kMaxPageOperations)
      throw Error(where_ + subject_ + " draws more than " + std::to_string(kMaxPageOperations) +
                  " operations (each use of a form counted)");
    if (work.glyphs > kMaxPageGlyphs)
      throw Error(where_ + subject_ + " shows more than " + std::to_string(kMaxPageGlyphs) +
                  " characters (each use of a form counted)");
    if (work.form_uses > kMaxPageFormUses)
      throw Error(where_ + subject_ + " draws forms more than " + std::to_string(kMaxPageFormUses) +
                  " times (each use of a form within a form counted)");
    if (work.bytes > kMaxPageDrawnBytes)
      throw Error(where_ + subject_ + " draws more than " +
                  std::to_string(kMaxPageDrawnBytes >> 20) +
                  " MiB of content (each use of a form counted)");
  }

  static bool over(const PageWork& w) {
    return w.operations > kMaxPageOperations || w.glyphs > kMaxPageGlyphs ||
           w.form_uses > kMaxPageFormUses || w.bytes > kMaxPageDrawnBytes;
  }

 private:
  pdf_document* doc_;
  std::string where_;
  std::string subject_;
  bool timed_ = false;
  Clock::time_point deadline_{};
  std::vector<int> path_;  // the forms being read, outermost first
  std::map<std::pair<int, pdf_obj*>, PageWork> known_;
};

void add(PageWork& sum, const PageWork& w) {
  sum.operations = plus(sum.operations, w.operations);
  sum.glyphs = plus(sum.glyphs, w.glyphs);
  sum.form_uses = plus(sum.form_uses, plus(w.form_uses, 1));
  sum.bytes = plus(sum.bytes, w.bytes);
}

// The streams of an annotation's normal appearance: one, or one per state.
std::vector<std::pair<int, pdf_obj*>> appearances(pdf_obj* annot) {
  std::vector<std::pair<int, pdf_obj*>> out;
  pdf_obj* n = call([&](fz_context* c) {
    return pdf_dict_get(c, pdf_dict_get(c, annot, PDF_NAME(AP)), PDF_NAME(N));
  });
  auto take = [&](pdf_obj* s) {
    if (call([&](fz_context* c) { return pdf_is_stream(c, s); }))
      out.emplace_back(call([&](fz_context* c) { return pdf_to_num(c, s); }), s);
  };
  take(n);
  const int states =
      call([&](fz_context* c) { return pdf_is_stream(c, n) ? 0 : pdf_dict_len(c, n); });
  for (int i = 0; i < states; ++i)
    take(call([&](fz_context* c) { return pdf_dict_get_val(c, n, i); }));
  return out;
}

}  // namespace

PageWork check_page_work(pdf_document* doc, int page, std::chrono::milliseconds time_bound) {
  Counter counter(doc, "", "the page", time_bound);
  pdf_obj* page_obj = call([&](fz_context* c) { return pdf_lookup_page_obj(c, doc, page); });
  // Inflating comes first: a stream past that bound is refused before it is read through.
  call([&](fz_context* c) { check_content_size(c, page_obj); });
  pdf_obj* resources = call(
      [&](fz_context* c) { return pdf_dict_get_inheritable(c, page_obj, PDF_NAME(Resources)); });
  pdf_obj* contents =
      call([&](fz_context* c) { return pdf_dict_get(c, page_obj, PDF_NAME(Contents)); });
  std::vector<pdf_obj*> outer;
  if (resources) outer.push_back(resources);
  PageWork work = counter.stream(contents, outer);
  counter.check(work);
  pdf_obj* annots =
      call([&](fz_context* c) { return pdf_dict_get(c, page_obj, PDF_NAME(Annots)); });
  const int n = call([&](fz_context* c) { return pdf_array_len(c, annots); });
  for (int i = 0; i < n; ++i) {
    pdf_obj* annot = call([&](fz_context* c) { return pdf_array_get(c, annots, i); });
    for (const auto& [num, ap] : appearances(annot)) {
      add(work, counter.form(num, ap, {}));
      counter.check(work);
    }
  }
  return work;
}

PageWork check_form_work(pdf_document* doc, pdf_obj* form, const std::string& what) {
  Counter counter(doc, what + ": ", "it", std::chrono::milliseconds(0));
  const int num = call([&](fz_context* c) { return pdf_to_num(c, form); });
  const PageWork work = counter.form(num, form, {});
  counter.check(work);
  return work;
}

}  // namespace pdf
