#include "pdf/words_beyond_pages.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "model/text_match.h"
#include "pdf/content_limit.h"
#include "pdf/content_work.h"
#include "pdf/glyph_filter.h"
#include "pdf/handles.h"
#include "pdf/redact.h"
#include "pdf/redact_check.h"

namespace pdf {

namespace {

std::u32string decode(const char* utf8) {
  std::u32string out;
  while (utf8 && *utf8) {
    int rune = 0;
    utf8 += fz_chartorune(&rune, utf8);
    out.push_back(static_cast<char32_t>(rune));
  }
  return out;
}

std::string encode(const std::u32string& text) {
  std::string out;
  char buf[FZ_UTFMAX];
  for (char32_t ch : text) out.append(buf, static_cast<size_t>(fz_runetochar(buf, ch)));
  return out;
}

// Pages (their content is the redaction's), and dictionaries whose strings are data rather than
// text: fonts (a /CharSet lists glyph names), character maps, signatures and time stamps,
// encryption, cross-reference streams.
int holds_no_text(fz_context* c, pdf_obj* dict, pdf_obj* type) {
  static pdf_obj* const types[] = {PDF_NAME(Page),           PDF_NAME(Pages),    PDF_NAME(Font),
                                   PDF_NAME(FontDescriptor), PDF_NAME(Encoding), PDF_NAME(Sig),
                                   PDF_NAME(XRef),           PDF_NAME(ObjStm)};
  for (pdf_obj* t : types)
    if (pdf_name_eq(c, type, t)) return 1;
  const char* name = pdf_to_name(c, type);
  if (!strcmp(name, "CMap") || !strcmp(name, "DocTimeStamp")) return 1;
  return pdf_dict_get(c, dict, PDF_NAME(FontFile)) || pdf_dict_get(c, dict, PDF_NAME(FontFile2)) ||
         pdf_dict_get(c, dict, PDF_NAME(FontFile3)) || pdf_dict_gets(c, dict, "CharSet") ||
         pdf_dict_get(c, dict, PDF_NAME(ByteRange)) ||
         pdf_name_eq(c, pdf_dict_get(c, dict, PDF_NAME(Filter)), PDF_NAME(Standard));
}

const char* const PLACES[] = {"hidden layers", "document information", "XMP metadata",
                              "outlines",      "form fields",          "annotations",
                              "attachments",   "named destinations",   "structure tree",
                              "other objects"};

class Remover {
 public:
  Remover(Document& doc, const std::vector<WordsToRemove>& sets, bool change)
      : doc_holder_(&doc), doc_(doc.raw()), change_(change) {
    // Each word once: the boxes of every page report the words they took, and an occurrence
    // is one however many pages censored its word. A run of punctuation a box took is no
    // word: it is not looked for elsewhere.
    for (const WordsToRemove& set : sets) {
      std::vector<std::string> unique;
      for (const std::string& w : set.words) {
        std::u32string text;
        quorel::decode_utf8(w, text);
        const bool wordlike = std::any_of(text.begin(), text.end(), [](char32_t ch) {
          const quorel::CharKind k = quorel::char_kind(ch);
          return k == quorel::CharKind::letter || k == quorel::CharKind::digit ||
                 k == quorel::CharKind::spaceless;
        });
        if (wordlike && std::find(unique.begin(), unique.end(), w) == unique.end())
          unique.push_back(w);
      }
      if (!unique.empty()) matchers_.emplace_back(unique, set.options);
    }
    visited_.assign(static_cast<size_t>(call([&](fz_context* c) { return pdf_xref_len(c, doc_); })),
                    0);
  }

  bool idle() const { return matchers_.empty(); }

  // Replaces the words in `text` by spaces; returns how many occurrences.
  int replace(std::u32string& text) const {
    int count = 0;
    for (const quorel::TextMatcher& matcher : matchers_) {
      const std::vector<quorel::TextMatcher::Match> found = matcher.find(text);
      for (const quorel::TextMatcher::Match& m : found)
        for (size_t i = m.begin; i < m.end; ++i) text[i] = U' ';
      count += static_cast<int>(found.size());
    }
    return count;
  }

  // Walks `obj` and what it leads to (pages and their content aside), counting under `place`.
  void walk(pdf_obj* obj, const char* place, bool appearance = false, int depth = 0) {
    if (!obj || depth > 100) return;
    if (call([&](fz_context* c) { return pdf_is_indirect(c, obj); })) {
      int num = call([&](fz_context* c) { return pdf_to_num(c, obj); });
      if (num <= 0 || num >= static_cast<int>(visited_.size()) || visited_[num]) return;
      visited_[num] = 1;
    }
    pdf_obj* o = call([&](fz_context* c) { return pdf_resolve_indirect(c, obj); });
    if (call([&](fz_context* c) { return pdf_is_array(c, o); })) {
      int n = call([&](fz_context* c) { return pdf_array_len(c, o); });
      for (int i = 0; i < n; ++i) {
        pdf_obj* v = call([&](fz_context* c) { return pdf_array_get(c, o, i); });
        std::string changed;
        if (text_of(v, place, changed))
          call([&](fz_context* c) {
            pdf_array_put_drop(c, o, i, pdf_new_text_string(c, changed.c_str()));
            return 0;
          });
        else
          walk(v, place, appearance, depth + 1);
      }
      return;
    }
    if (!call([&](fz_context* c) { return pdf_is_dict(c, o); })) return;
    pdf_obj* type = call([&](fz_context* c) { return pdf_dict_get(c, o, PDF_NAME(Type)); });
    if (call([&](fz_context* c) { return holds_no_text(c, o, type); })) return;
    // An annotation names its page, for messages about its appearance.
    const int page = call([&](fz_context* c) {
      pdf_obj* p = pdf_dict_get(c, o, PDF_NAME(P));
      return pdf_is_dict(c, p) && pdf_dict_get(c, o, PDF_NAME(Rect))
                 ? pdf_lookup_page_number(c, doc_, p)
                 : -1;
    });
    const int outer_page = page_;
    if (page >= 0) page_ = page;
    struct Restore {
      int& slot;
      int value;
      ~Restore() { slot = value; }
    } restore{page_, outer_page};
    bool metadata = call([&](fz_context* c) { return pdf_name_eq(c, type, PDF_NAME(Metadata)); });
    if ((appearance || metadata) && call([&](fz_context* c) { return pdf_is_stream(c, obj); })) {
      stream(obj, metadata ? "XMP metadata" : place);
      if (!metadata) glyphs(obj, place);
    }
    int n = call([&](fz_context* c) { return pdf_dict_len(c, o); });
    for (int i = 0; i < n; ++i) {
      pdf_obj* key = call([&](fz_context* c) { return pdf_dict_get_key(c, o, i); });
      pdf_obj* v = call([&](fz_context* c) { return pdf_dict_get_val(c, o, i); });
      bool upward = call([&](fz_context* c) {
        return pdf_name_eq(c, key, PDF_NAME(Parent)) || pdf_name_eq(c, key, PDF_NAME(P)) ||
               !strcmp(pdf_to_name(c, key), "Pg") || pdf_name_eq(c, key, PDF_NAME(Resources));
      });
      if (upward) continue;
      std::string changed;
      if (text_of(v, place, changed)) {
        call([&](fz_context* c) {
          pdf_dict_put_drop(c, o, key, pdf_new_text_string(c, changed.c_str()));
          return 0;
        });
        continue;
      }
      // A destination given by name: the name changes as the named destination's key does.
      bool dest_name = call([&](fz_context* c) {
        return pdf_is_name(c, v) &&
               (pdf_name_eq(c, key, PDF_NAME(Dest)) || pdf_name_eq(c, key, PDF_NAME(D)));
      });
      if (dest_name) {
        if (rename(v, "named destinations", changed))
          call([&](fz_context* c) {
            pdf_dict_put_drop(c, o, key, pdf_new_name(c, changed.c_str()));
            return 0;
          });
        continue;
      }
      bool ap = call([&](fz_context* c) { return pdf_name_eq(c, key, PDF_NAME(AP)); });
      walk(v, place, appearance || ap, depth + 1);
    }
  }

  // The keys of a dictionary of named destinations (the catalog's /Dests).
  void rename_keys(pdf_obj* dests) {
    pdf_obj* o = call([&](fz_context* c) { return pdf_resolve_indirect(c, dests); });
    if (!call([&](fz_context* c) { return pdf_is_dict(c, o); })) return;
    int n = call([&](fz_context* c) { return pdf_dict_len(c, o); });
    std::vector<std::pair<std::string, std::string>> renames;
    for (int i = 0; i < n; ++i) {
      pdf_obj* key = call([&](fz_context* c) { return pdf_dict_get_key(c, o, i); });
      std::string changed;
      if (rename(key, "named destinations", changed))
        renames.emplace_back(call([&](fz_context* c) { return pdf_to_name(c, key); }), changed);
    }
    if (!change_) renames.clear();
    for (const auto& rename_pair : renames)
      call([&, &from = rename_pair.first, &to = rename_pair.second](fz_context* c) {
        pdf_obj* v = pdf_keep_obj(c, pdf_dict_gets(c, o, from.c_str()));
        fz_try(c) {
          pdf_dict_dels(c, o, from.c_str());
          pdf_dict_puts(c, o, to.c_str(), v);
        }
        fz_always(c) {
          pdf_drop_obj(c, v);
        }
        fz_catch(c) {
          fz_rethrow(c);
        }
        return 0;
      });
    walk(dests, "named destinations");
  }

  std::vector<BeyondPages> report() const {
    std::vector<BeyondPages> out;
    for (const char* p : PLACES) {
      auto it = counts_.find(p);
      if (it == counts_.end() || it->second == 0) continue;
      auto shown = changes_.find(p);
      out.push_back({p, it->second,
                     shown == changes_.end() ? std::vector<BeyondPages::Change>{} : shown->second});
    }
    return out;
  }

  pdf_document* doc() const { return doc_; }

 private:
  // True, with the new text, when `v` is a string holding a word.
  bool text_of(pdf_obj* v, const char* place, std::string& changed) {
    if (!call([&](fz_context* c) { return pdf_is_string(c, v); })) return false;
    std::u32string text = decode(call([&](fz_context* c) { return pdf_to_text_string(c, v); }));
    const std::u32string before = text;
    int n = replace(text);
    if (n == 0) return false;
    counts_[place] += n;
    note(place, before, text);
    changed = encode(text);
    return change_;
  }

  // A part of `before` and `after` around their first difference, for the review.
  void note(const char* place, const std::u32string& before, const std::u32string& after) {
    std::vector<BeyondPages::Change>& list = changes_[place];
    if (list.size() >= kShownChanges) return;
    constexpr size_t around = 60;
    size_t first = 0;
    while (first < before.size() && first < after.size() && before[first] == after[first]) ++first;
    const size_t from = first > around ? first - around : 0;
    auto part = [&](const std::u32string& t) {
      std::u32string p = t.substr(std::min(from, t.size()), 2 * around);
      for (char32_t& ch : p)
        if (ch < 0x20) ch = U' ';
      return (from > 0 ? "…" : "") + encode(p) + (from + 2 * around < t.size() ? "…" : "");
    };
    list.push_back({part(before), part(after)});
  }

  bool rename(pdf_obj* name, const char* place, std::string& changed) {
    std::u32string text = decode(call([&](fz_context* c) { return pdf_to_name(c, name); }));
    const std::u32string before = text;
    int n = replace(text);
    if (n == 0) return false;
    counts_[place] += n;
    note(place, before, text);
    changed = encode(text);
    return change_;
  }

  // Appearance and metadata streams: occurrences written as plain bytes (text shown with a
  // simple font, XML) become spaces.
  void stream(pdf_obj* ref, const char* place) {
    fz_buffer* buf = call([&](fz_context* c) { return pdf_load_stream(c, ref); });
    BufferRef owner = BufferRef::adopt(buf);
    unsigned char* data = nullptr;
    size_t len = fz_buffer_storage(ctx(), buf, &data);
    std::u32string bytes(data, data + len);  // one code point per byte
    const std::u32string before = bytes;
    int n = replace(bytes);
    if (n == 0) return;
    counts_[place] += n;
    note(place, before, bytes);
    if (!change_) return;
    for (size_t i = 0; i < len; ++i) data[i] = static_cast<unsigned char>(bytes[i]);
    call([&](fz_context* c) {
      pdf_update_stream(c, doc_, ref, buf, 0);
      return 0;
    });
  }

  // Marks in `g` the glyphs whose text spells a word, after a first run; returns the number of
  // occurrences.
  int mark(GlyphPass& g) const {
    g.drop.assign(static_cast<size_t>(g.glyphs), 0);
    int found = 0;
    auto in = [&](const std::u32string& read, const std::vector<int>& owner) {
      std::u32string text = read;
      int n = replace(text);
      for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != read[i] && owner[i] >= 0) g.drop[static_cast<size_t>(owner[i])] = 1;
      found = std::max(found, n);
    };
    in(g.text, g.owner);
    in(g.joined, g.joined_owner);
    return std::find(g.drop.begin(), g.drop.end(), 1) == g.drop.end() ? 0 : found;
  }

  // Appearance streams, glyph by glyph: the words the glyphs spell, in any string form and any
  // font whose text MuPDF knows, lose their glyphs, in the forms drawn from the stream too.
  // Content the filter cannot read loses all its marks: its text cannot be vouched for. A glyph
  // without a text fails the job: a word written with it cannot be found, nor removed.
  void glyphs(pdf_obj* ref, const char* place) {
    if (!change_) return;
    // The filter below must never meet a form that draws itself, nor multiplied work.
    check_form_work(doc_, ref,
                    where() + "an annotation's appearance (object " +
                        std::to_string(call([&](fz_context* c) { return pdf_to_num(c, ref); })) +
                        ")");
    GlyphPass g;
    GlyphPass* gp = &g;
    try {
      call([&](fz_context* c) {
        filter_glyphs(c, doc_, ref, gp, 0);
        return 0;
      });
    } catch (const Error&) {
      call([&](fz_context* c) {
        fz_buffer* empty = fz_new_buffer(c, 1);
        fz_try(c) {
          pdf_update_stream(c, doc_, ref, empty, 0);
        }
        fz_always(c) {
          fz_drop_buffer(c, empty);
        }
        fz_catch(c) {
          fz_rethrow(c);
        }
        return 0;
      });
      return;
    }
    if (g.unreadable > 0)
      throw Error(where() + "an annotation's appearance (object " +
                  std::to_string(call([&](fz_context* c) { return pdf_to_num(c, ref); })) +
                  ") shows glyphs whose font gives no text: the censored words cannot be looked "
                  "for in it");
    const int found = mark(g);
    if (found == 0) return;
    counts_[place] += found;
    g.removing = true;
    g.glyphs = 0;
    call([&](fz_context* c) {
      filter_glyphs(c, doc_, ref, gp, 1);
      return 0;
    });
  }

 public:
  // The page whose annotations are walked, for messages (-1: none).
  void set_page(int page) { page_ = page; }

  // The glyphs of page `page`'s hidden layers that spell a word. The page shows none of them,
  // so no box covers them and no box is drawn for them: they are taken out one by one, and
  // nothing the page shows moves (checked). A hidden glyph without a text fails the job.
  void hidden_layers(int page) {
    GlyphPass g;
    g.hidden_only = true;
    GlyphPass* gp = &g;
    const std::string on_page = "page " + std::to_string(page + 1) + ": ";
    const std::string reading = on_page + "reading its hidden layers";
    pdf_obj* page_obj = call(reading, [&](fz_context* c) {
      pdf_obj* obj = pdf_lookup_page_obj(c, doc_, page);
      return may_hide(c, pdf_dict_get_inheritable(c, obj, PDF_NAME(Resources)), 0) ? obj : nullptr;
    });
    if (!page_obj) return;
    check_page_work(doc_, page);
    call(reading, [&](fz_context* c) {
      check_content_size(c, page_obj);
      filter_page_glyphs(c, doc_, page, gp, 0);
    });
    if (g.unreadable > 0)
      throw Error(on_page + "a hidden layer of the page (object " +
                  std::to_string(call([&](fz_context* c) { return pdf_to_num(c, page_obj); })) +
                  ") shows glyphs whose font gives no text: the censored words cannot be looked "
                  "for in it");
    const int found = mark(g);
    if (found == 0) return;
    const int read = g.glyphs;
    std::vector<PageChar> before = page_chars(*doc_holder_, page);
    g.removing = true;
    g.glyphs = 0;
    call(on_page + "removing from its hidden layers",
         [&](fz_context* c) { filter_page_glyphs(c, doc_, page, gp, 1); });
    if (g.glyphs != read)
      throw Error(on_page + "its hidden layers read differently the second time");
    try {
      check_kept_in_place(before, page_chars(*doc_holder_, page), BoxSet({}, 0));
    } catch (const Error& e) {
      throw Error(on_page + e.what());
    }
    counts_["hidden layers"] += found;
  }

 private:
  std::string where() const { return page_ >= 0 ? "page " + std::to_string(page_ + 1) + ": " : ""; }

  Document* doc_holder_;
  pdf_document* doc_;
  int page_ = -1;
  std::vector<quorel::TextMatcher> matchers_;
  bool change_ = true;
  std::map<std::string, std::vector<BeyondPages::Change>> changes_;
  std::vector<char> visited_;
  std::map<std::string, int> counts_;
};

}  // namespace

std::vector<BeyondPages> remove_words_beyond_pages(Document& doc,
                                                   const std::vector<WordsToRemove>& sets,
                                                   bool change) {
  Remover r(doc, sets, change);
  if (r.idle()) return {};
  pdf_document* d = doc.raw();
  auto get = [&](pdf_obj* from, const char* path) {
    return call([&](fz_context* c) { return pdf_dict_getp(c, from, path); });
  };
  pdf_obj* trailer = call([&](fz_context* c) { return pdf_trailer(c, d); });
  pdf_obj* root = get(trailer, "Root");
  r.walk(get(trailer, "Info"), "document information");
  r.walk(get(root, "Metadata"), "XMP metadata");
  r.walk(get(root, "Outlines"), "outlines");
  r.walk(get(root, "AcroForm"), "form fields");
  const int pages = call([&](fz_context* c) { return pdf_count_pages(c, d); });
  const bool layers = call([&](fz_context* c) { return pdf_count_layers(c, d) > 0; });
  for (int p = 0; p < pages; ++p) {
    if (layers) r.hidden_layers(p);
    pdf_obj* page = call([&](fz_context* c) { return pdf_lookup_page_obj(c, d, p); });
    r.set_page(p);
    r.walk(get(page, "Annots"), "annotations");
    r.set_page(-1);
  }
  r.walk(get(root, "Names/EmbeddedFiles"), "attachments");
  r.walk(get(root, "Names/Dests"), "named destinations");
  r.rename_keys(get(root, "Dests"));
  r.walk(get(root, "StructTreeRoot"), "structure tree");
  r.walk(root, "other objects");
  const int objects = call([&](fz_context* c) { return pdf_xref_len(c, d); });
  for (int num = 1; num < objects; ++num) {
    pdf_obj* ref = call([&](fz_context* c) { return pdf_new_indirect(c, d, num, 0); });
    ObjRef owner = ObjRef::adopt(ref);
    r.walk(ref, "other objects");
  }
  return r.report();
}

}  // namespace pdf
