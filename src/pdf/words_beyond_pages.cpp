#include "pdf/words_beyond_pages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <map>

#include "pdf/handles.h"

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

bool is_word_char(char32_t ch) {
  return std::iswalnum(static_cast<wint_t>(ch));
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

// The glyphs an appearance stream shows, read through MuPDF's content filter: their text (through
// the font's encoding or ToUnicode map, whatever the string's form or its split in a TJ array)
// and, on the second run over the same content, which of them go.
struct GlyphPass {
  std::u32string text;     // the glyphs' text, a space where one glyph does not follow on
  std::vector<int> owner;  // glyph index of each character of `text`; -1 for those spaces
  std::u32string joined;   // the glyphs' text with no such spaces
  std::vector<int> joined_owner;
  std::vector<char> drop;  // by glyph index, for the second run
  int glyphs = 0;
  bool removing = false;
  fz_point end{0, 0};  // where the previous glyph's advance ends, in user space
};

int glyph_filter(fz_context*, void* opaque, int* ucs, int ucslen, fz_matrix trm, fz_matrix ctm,
                 fz_rect bbox, int, float, float) {
  auto* g = static_cast<GlyphPass*>(opaque);
  const int index = g->glyphs++;
  if (g->removing) return index < static_cast<int>(g->drop.size()) && g->drop[index];
  const fz_matrix m = fz_concat(trm, ctm);
  const fz_point origin = fz_transform_point_xy(0, 0, m);
  // A gap of more than a sixth of the size, or a new line, parts two words written without a
  // space glyph between them (a kerned TJ array's pieces stay one word). The advance known here
  // is the font program's, not the widths the PDF gives, so the text is also read without such
  // parts, and a word found either way goes.
  const float size = fz_matrix_expansion(m);
  if (index > 0 &&
      (std::fabs(origin.x - g->end.x) > size / 6 || std::fabs(origin.y - g->end.y) > size / 6)) {
    g->text.push_back(U' ');
    g->owner.push_back(-1);
  }
  g->end = fz_transform_point_xy(bbox.x1, 0, m);
  for (int i = 0; i < std::max(ucslen, 1); ++i) {
    const char32_t ch = ucslen > 0 ? static_cast<char32_t>(ucs[i]) : U'\uFFFD';
    g->text.push_back(ch);
    g->owner.push_back(index);
    g->joined.push_back(ch);
    g->joined_owner.push_back(index);
  }
  return 0;
}

// Runs `xobj`'s content through the sanitize filter with `g` deciding on each glyph; the
// filtered content replaces the stream's when `update`.
void filter_glyphs(fz_context* c, pdf_document* doc, pdf_obj* xobj, GlyphPass* g, int update) {
  pdf_obj* res = pdf_dict_get(c, xobj, PDF_NAME(Resources));
  fz_buffer* buf = nullptr;
  pdf_processor* out = nullptr;
  pdf_processor* top = nullptr;
  pdf_obj* new_res = nullptr;
  fz_var(buf);
  fz_var(out);
  fz_var(top);
  fz_var(new_res);
  fz_try(c) {
    pdf_sanitize_filter_options sopts;
    memset(&sopts, 0, sizeof sopts);
    sopts.opaque = g;
    sopts.text_filter = glyph_filter;
    pdf_filter_options opts;
    memset(&opts, 0, sizeof opts);
    buf = fz_new_buffer(c, 1024);
    out = pdf_new_buffer_processor(c, buf, 0, 1);
    top = pdf_new_sanitize_filter(c, doc, out, -1, fz_identity, &opts, &sopts);
    pdf_process_contents(c, top, doc, res, xobj, nullptr, &new_res);
    pdf_close_processor(c, top);
    // The stream keeps its own resources: a superset of what the filtered content uses.
    if (update) pdf_update_stream(c, doc, xobj, buf, 0);
  }
  fz_always(c) {
    pdf_drop_processor(c, top);
    pdf_drop_processor(c, out);
    pdf_drop_obj(c, new_res);
    fz_drop_buffer(c, buf);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

const char* const PLACES[] = {"document information", "XMP metadata",   "outlines",
                              "form fields",          "annotations",    "attachments",
                              "named destinations",   "structure tree", "other objects"};

class Remover {
 public:
  Remover(Document& doc, const std::vector<std::string>& words, bool ignore_case)
      : doc_(doc.raw()), ignore_case_(ignore_case) {
    for (const std::string& w : words) {
      std::u32string k = fold(decode(w.c_str()));
      if (!k.empty()) words_.push_back(k);
    }
    visited_.assign(static_cast<size_t>(call([&](fz_context* c) { return pdf_xref_len(c, doc_); })),
                    0);
  }

  bool idle() const { return words_.empty(); }

  // Replaces the words in `text`; returns how many occurrences.
  int replace(std::u32string& text) const {
    const std::u32string folded = fold(text);
    int count = 0;
    for (const std::u32string& w : words_)
      for (size_t at = folded.find(w); at != std::u32string::npos; at = folded.find(w, at + 1)) {
        size_t end = at + w.size();
        if ((at > 0 && is_word_char(folded[at - 1])) ||
            (end < folded.size() && is_word_char(folded[end])))
          continue;
        for (size_t i = at; i < end; ++i) text[i] = U' ';
        ++count;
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
    for (const auto& [from, to] : renames)
      call([&](fz_context* c) {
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
      if (it != counts_.end() && it->second > 0) out.push_back({p, it->second});
    }
    return out;
  }

  pdf_document* doc() const { return doc_; }

 private:
  std::u32string fold(std::u32string s) const {
    if (ignore_case_)
      for (char32_t& ch : s) ch = static_cast<char32_t>(std::towlower(static_cast<wint_t>(ch)));
    return s;
  }

  // True, with the new text, when `v` is a string holding a word.
  bool text_of(pdf_obj* v, const char* place, std::string& changed) {
    if (!call([&](fz_context* c) { return pdf_is_string(c, v); })) return false;
    std::u32string text = decode(call([&](fz_context* c) { return pdf_to_text_string(c, v); }));
    int n = replace(text);
    if (n == 0) return false;
    counts_[place] += n;
    changed = encode(text);
    return true;
  }

  bool rename(pdf_obj* name, const char* place, std::string& changed) {
    std::u32string text = decode(call([&](fz_context* c) { return pdf_to_name(c, name); }));
    int n = replace(text);
    if (n == 0) return false;
    counts_[place] += n;
    changed = encode(text);
    return true;
  }

  // Appearance and metadata streams: occurrences written as plain bytes (text shown with a
  // simple font, XML) become spaces.
  void stream(pdf_obj* ref, const char* place) {
    fz_buffer* buf = call([&](fz_context* c) { return pdf_load_stream(c, ref); });
    BufferRef owner = BufferRef::adopt(buf);
    unsigned char* data = nullptr;
    size_t len = fz_buffer_storage(ctx(), buf, &data);
    std::u32string bytes(data, data + len);  // one code point per byte
    int n = replace(bytes);
    if (n == 0) return;
    counts_[place] += n;
    for (size_t i = 0; i < len; ++i) data[i] = static_cast<unsigned char>(bytes[i]);
    call([&](fz_context* c) {
      pdf_update_stream(c, doc_, ref, buf, 0);
      return 0;
    });
  }

  // Appearance streams, glyph by glyph: the words the glyphs spell, in any string form and any
  // font whose text MuPDF knows (a glyph without one reads U+FFFD and stays), lose their glyphs.
  // Content the filter cannot read loses all its marks: its text cannot be vouched for.
  void glyphs(pdf_obj* ref, const char* place) {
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
    g.drop.assign(static_cast<size_t>(g.glyphs), 0);
    int found = 0;
    auto mark = [&](const std::u32string& read, const std::vector<int>& owner) {
      std::u32string text = read;
      int n = replace(text);
      for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != read[i] && owner[i] >= 0) g.drop[static_cast<size_t>(owner[i])] = 1;
      found = std::max(found, n);
    };
    mark(g.text, g.owner);
    mark(g.joined, g.joined_owner);
    if (std::find(g.drop.begin(), g.drop.end(), 1) == g.drop.end()) return;
    counts_[place] += found;
    g.removing = true;
    g.glyphs = 0;
    call([&](fz_context* c) {
      filter_glyphs(c, doc_, ref, gp, 1);
      return 0;
    });
  }

  pdf_document* doc_;
  bool ignore_case_;
  std::vector<std::u32string> words_;
  std::vector<char> visited_;
  std::map<std::string, int> counts_;
};

}  // namespace

std::vector<BeyondPages> remove_words_beyond_pages(Document& doc,
                                                   const std::vector<std::string>& words,
                                                   bool ignore_case) {
  Remover r(doc, words, ignore_case);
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
  for (int p = 0; p < pages; ++p) {
    pdf_obj* page = call([&](fz_context* c) { return pdf_lookup_page_obj(c, d, p); });
    r.walk(get(page, "Annots"), "annotations");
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
