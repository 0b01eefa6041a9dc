#include "pdf/hiding_places.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>

#include "pdf/handles.h"
#include "pdf/word_set.h"

namespace pdf {

namespace {

const char* const PLACES[] = {"marked content", "page labels",  "page actions",
                              "thumbnails",     "private data", "removed attachments",
                              "image metadata"};

// Plain data shared with the content processor, which MuPDF calls from C.
struct ScrubState {
  const WordSet* words = nullptr;
  int found = 0;
  bool update = false;
  std::string out;  // the blanked text of the last string read

  // Whether `text` holds a word, with the blanked text in `out`. Never throws.
  bool holds(const char* text) noexcept {
    try {
      out = text ? text : "";
      return words->blank(out) > 0;
    } catch (...) {
      return false;
    }
  }
};

// The marked-content properties that hold text for readers (alternate descriptions, the text
// replacing the content, expansions of abbreviations): their words are blanked in `dict`.
void scrub_properties(fz_context* c, ScrubState* st, pdf_obj* dict) {
  static pdf_obj* const keys[] = {PDF_NAME(ActualText), PDF_NAME(Alt), PDF_NAME(E)};
  if (!pdf_is_dict(c, dict)) return;
  for (pdf_obj* key : keys) {
    pdf_obj* v = pdf_dict_get(c, dict, key);
    if (!pdf_is_string(c, v) || !st->holds(pdf_to_text_string(c, v))) continue;
    ++st->found;
    if (st->update) pdf_dict_put_text_string(c, dict, key, st->out.c_str());
  }
}

// A processor that blanks the words of inline marked-content properties and passes every
// operator on (to the writer, on the second run).
struct PropertiesScrub {
  pdf_processor super;
  ScrubState* st;
};

void scrub_BDC(fz_context* c, pdf_processor* proc, const char* tag, pdf_obj* raw, pdf_obj* cooked) {
  auto* p = reinterpret_cast<PropertiesScrub*>(proc);
  // Named properties are the resources' (scrubbed there); inline ones live only here.
  if (pdf_is_dict(c, raw)) scrub_properties(c, p->st, raw);
  if (proc->chain && proc->chain->op_BDC) proc->chain->op_BDC(c, proc->chain, tag, raw, cooked);
}

void scrub_DP(fz_context* c, pdf_processor* proc, const char* tag, pdf_obj* raw, pdf_obj* cooked) {
  auto* p = reinterpret_cast<PropertiesScrub*>(proc);
  if (pdf_is_dict(c, raw)) scrub_properties(c, p->st, raw);
  if (proc->chain && proc->chain->op_DP) proc->chain->op_DP(c, proc->chain, tag, raw, cooked);
}

// Runs `contents` with resources `res` through the scrub; with `st->update`, returns the content
// written anew (the caller drops it), else null.
fz_buffer* scrub_contents(fz_context* c, pdf_document* doc, pdf_obj* res, pdf_obj* contents,
                          ScrubState* st) {
  fz_buffer* buf = nullptr;
  pdf_processor* out = nullptr;
  PropertiesScrub* top = nullptr;
  fz_var(buf);
  fz_var(out);
  fz_var(top);
  fz_try(c) {
    if (st->update) {
      buf = fz_new_buffer(c, 1024);
      out = pdf_new_buffer_processor(c, buf, 0, 1);
    }
    top = static_cast<PropertiesScrub*>(pdf_new_processor(c, sizeof(PropertiesScrub)));
    top->super.chain = out;
    top->super.drop_processor = nullptr;  // the writer is dropped here
    if (out) top->super.requirements = out->requirements;
    top->super.op_BDC = scrub_BDC;
    top->super.op_DP = scrub_DP;
    top->st = st;
    pdf_process_contents(c, &top->super, doc, res, contents, nullptr, nullptr);
    pdf_close_processor(c, &top->super);
  }
  fz_always(c) {
    pdf_drop_processor(c, &top->super);
    pdf_drop_processor(c, out);
  }
  fz_catch(c) {
    fz_drop_buffer(c, buf);
    fz_rethrow(c);
  }
  return buf;
}

class Hunter {
 public:
  // Without `change_document_level`, the document-level places (attachments, page labels) are
  // only looked at: the report says what would change there.
  Hunter(Document& doc, const WordSet& words, bool change_document_level = true)
      : doc_(doc.raw()), words_(words), change_(change_document_level) {}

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

  // /ActualText, /Alt and /E of the marked content of a page (`page` true) or a form.
  void marked_content(pdf_obj* holder, bool page) {
    ScrubState st;
    st.words = &words_;
    ScrubState* stp = &st;
    pdf_document* d = doc_;
    // The resources' named properties.
    call([&](fz_context* c) {
      pdf_obj* res = page ? pdf_dict_get_inheritable(c, holder, PDF_NAME(Resources))
                          : pdf_dict_get(c, holder, PDF_NAME(Resources));
      pdf_obj* props = pdf_dict_get(c, res, PDF_NAME(Properties));
      stp->update = true;
      for (int i = 0, n = pdf_dict_len(c, props); i < n; ++i)
        scrub_properties(c, stp, pdf_dict_get_val(c, props, i));
      stp->update = false;
    });
    const int named = st.found;
    st.found = 0;
    counts_["marked content"] += named;
    if (!may_hold_inline_properties(holder, page)) return;
    // The inline ones: read first, the content written anew only when one holds a word.
    auto run = [&](fz_context* c) {
      pdf_obj* res = page ? pdf_dict_get_inheritable(c, holder, PDF_NAME(Resources))
                          : pdf_dict_get(c, holder, PDF_NAME(Resources));
      pdf_obj* contents = page ? pdf_dict_get(c, holder, PDF_NAME(Contents)) : holder;
      return scrub_contents(c, d, res, contents, stp);
    };
    call("reading marked content (object " + std::to_string(num(holder)) + ")", run);
    const int inline_found = st.found;
    if (inline_found > 0) {
      st.update = true;
      st.found = 0;
      BufferRef buf = BufferRef::adopt(call(run));
      call([&](fz_context* c) {
        if (page) {
          pdf_obj* s = pdf_add_stream(c, d, buf.get(), nullptr, 0);
          pdf_dict_put_drop(c, holder, PDF_NAME(Contents), s);
        } else {
          pdf_update_stream(c, d, holder, buf.get(), 0);
        }
      });
    }
    counts_["marked content"] += inline_found;
  }

  // Whether the content of a page or form holds an inline dictionary at all: most hold none, and
  // are not read.
  bool may_hold_inline_properties(pdf_obj* holder, bool page) {
    pdf_obj* contents = page ? get(holder, PDF_NAME(Contents)) : holder;
    std::vector<pdf_obj*> streams;
    if (call([&](fz_context* c) { return pdf_is_array(c, contents); })) {
      for (int i = 0, n = len(contents); i < n; ++i) streams.push_back(at(contents, i));
    } else {
      streams.push_back(contents);
    }
    for (pdf_obj* s : streams) {
      if (!call([&](fz_context* c) { return pdf_is_stream(c, s); })) continue;
      fz_buffer* b = nullptr;
      try {
        b = call([&](fz_context* c) { return pdf_load_stream(c, s); });
      } catch (const Error&) {
        return true;  // the interpreter decides what it can read
      }
      BufferRef buf = BufferRef::adopt(b);
      unsigned char* data = nullptr;
      const size_t size = fz_buffer_storage(ctx(), buf.get(), &data);
      const std::string_view text(reinterpret_cast<const char*>(data), size);
      if (text.find("<<") != std::string_view::npos) return true;
    }
    return false;
  }

  // The prefixes of the page label ranges, down the number tree.
  void page_labels(pdf_obj* node, int depth = 0) {
    if (!node || depth > 32) return;
    pdf_obj* nums = get(node, PDF_NAME(Nums));
    for (int i = 1, n = len(nums); i < n; i += 2)
      counts_["page labels"] += blank_key(at(nums, i), PDF_NAME(P), change_, "page labels");
    pdf_obj* kids = get(node, PDF_NAME(Kids));
    for (int i = 0, n = len(kids); i < n; ++i) page_labels(at(kids, i), depth + 1);
  }

  // The scripts of the page's own additional actions, and the actions they chain to.
  void page_actions(pdf_obj* page) {
    pdf_obj* aa = get(page, PDF_NAME(AA));
    const int n = call([&](fz_context* c) { return pdf_dict_len(c, aa); });
    for (int i = 0; i < n; ++i)
      action(call([&](fz_context* c) { return pdf_dict_get_val(c, aa, i); }), 0);
  }

  void thumbnail(pdf_obj* page) {
    if (!get(page, PDF_NAME(Thumb))) return;
    call([&](fz_context* c) { pdf_dict_del(c, page, PDF_NAME(Thumb)); });
    ++counts_["thumbnails"];
  }

  // A page's or form's private data: it goes whole when it holds a word anywhere.
  void private_data(pdf_obj* holder) {
    pdf_obj* info = get(holder, PDF_NAME(PieceInfo));
    if (!info) return;
    std::vector<int> seen;
    if (!holds(info, seen, 0)) return;
    call([&](fz_context* c) { pdf_dict_del(c, holder, PDF_NAME(PieceInfo)); });
    ++counts_["private data"];
  }

  // The entries of the /EmbeddedFiles name tree whose file holds a word; removed when `remove`.
  void attachments(pdf_obj* node, bool remove, std::vector<std::string>& names, int depth = 0) {
    if (!node || depth > 32) return;
    pdf_obj* pairs = get(node, PDF_NAME(Names));
    for (int i = len(pairs) - 2; i >= 0; i -= 2) {
      if (!file_holds(at(pairs, i + 1))) continue;
      names.push_back(
          call([&](fz_context* c) { return pdf_to_text_string(c, at_c(c, pairs, i)); }));
      if (!remove) continue;
      note("removed attachments", {names.back(), ""});
      ++counts_["removed attachments"];
      if (!change_) continue;
      call([&](fz_context* c) {
        pdf_array_delete(c, pairs, i + 1);
        pdf_array_delete(c, pairs, i);
      });
    }
    pdf_obj* kids = get(node, PDF_NAME(Kids));
    for (int i = 0, n = len(kids); i < n; ++i) attachments(at(kids, i), remove, names, depth + 1);
  }

  // File attachment annotations of `page` whose file holds a word.
  void attachment_annotations(pdf_obj* page) {
    pdf_obj* annots = get(page, PDF_NAME(Annots));
    for (int i = len(annots) - 1; i >= 0; --i) {
      pdf_obj* a = at(annots, i);
      const bool attached = call([&](fz_context* c) {
        return pdf_name_eq(c, pdf_dict_get(c, a, PDF_NAME(Subtype)), PDF_NAME(FileAttachment));
      });
      pdf_obj* spec = get(a, PDF_NAME(FS));
      if (!attached || !file_holds(spec)) continue;
      note("removed attachments", {call([&](fz_context* c) {
                                     return pdf_to_text_string(c,
                                                               pdf_dict_get(c, spec, PDF_NAME(F)));
                                   }),
                                   ""});
      ++counts_["removed attachments"];
      if (change_) call([&](fz_context* c) { pdf_array_delete(c, annots, i); });
    }
  }

  // Comment and application segments of a JPEG image that hold a word.
  void jpeg_metadata(pdf_obj* image) {
    // The JPEG itself, the filters before it (a deflated JPEG) undone.
    fz_compressed_buffer* cb = nullptr;
    try {
      cb = call([&](fz_context* c) {
        return pdf_load_compressed_stream(c, doc_, pdf_to_num(c, image), 0);
      });
    } catch (const Error&) {
      // Data that cannot be read: no reader shows it, but its bytes must not hold a word.
      if (data_holds(image))
        throw Error("a JPEG image (object " + std::to_string(num(image)) +
                    ") holds a censored word in data that cannot be read");
      return;
    }
    struct Drop {
      fz_compressed_buffer* b;
      ~Drop() { fz_drop_compressed_buffer(ctx(), b); }
    } drop{cb};
    if (cb->params.type != FZ_IMAGE_JPEG || !cb->buffer) return;
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(ctx(), cb->buffer, &data);
    std::string out;
    int cut = 0;
    size_t header_end = 0;
    if (!strip_segments(data, size, out, cut, header_end)) {
      if (words_.in_bytes(data, std::min<size_t>(size, 65536)))
        throw Error("a JPEG image (object " + std::to_string(num(image)) +
                    ") holds a censored word in data that cannot be read as JPEG segments");
      return;
    }
    if (cut == 0) return;
    if (words_.in_bytes(reinterpret_cast<const unsigned char*>(out.data()), header_end))
      throw Error("a JPEG image (object " + std::to_string(num(image)) +
                  ") still holds a censored word in its header");
    call([&](fz_context* c) {
      fz_buffer* buf = fz_new_buffer_from_copied_data(
          c, reinterpret_cast<const unsigned char*>(out.data()), out.size());
      pdf_obj* parms = nullptr;
      fz_var(parms);
      fz_try(c) {
        // Written back as a plain JPEG, with the JPEG's own parameters only.
        pdf_obj* filter = pdf_dict_get(c, image, PDF_NAME(Filter));
        pdf_obj* old = pdf_dict_get(c, image, PDF_NAME(DecodeParms));
        if (pdf_is_array(c, filter)) {
          if (pdf_is_array(c, old))
            parms = pdf_keep_obj(c, pdf_array_get(c, old, pdf_array_len(c, old) - 1));
        } else {
          parms = pdf_keep_obj(c, old);
        }
        pdf_dict_put(c, image, PDF_NAME(Filter), PDF_NAME(DCTDecode));
        if (pdf_is_dict(c, parms))
          pdf_dict_put(c, image, PDF_NAME(DecodeParms), parms);
        else
          pdf_dict_del(c, image, PDF_NAME(DecodeParms));
        pdf_update_stream(c, doc_, image, buf, 1);
      }
      fz_always(c) {
        pdf_drop_obj(c, parms);
        fz_drop_buffer(c, buf);
      }
      fz_catch(c) {
        fz_rethrow(c);
      }
    });
    counts_["image metadata"] += cut;
  }

 private:
  // Copies the JPEG `data` to `out` without its COM and APPn segments that hold a word, counted
  // in `cut`; `header_end` is where the scan starts in `out`. False when the data is not a JPEG
  // whose segments can be followed up to the scan.
  bool strip_segments(const unsigned char* data, size_t size, std::string& out, int& cut,
                      size_t& header_end) const {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    out.assign(reinterpret_cast<const char*>(data), 2);
    size_t pos = 2;
    while (pos + 4 <= size) {
      if (data[pos] != 0xFF) return false;
      const unsigned char marker = data[pos + 1];
      if (marker == 0xFF) {  // fill byte
        out += static_cast<char>(0xFF);
        ++pos;
        continue;
      }
      if (marker == 0xDA || marker == 0xD9) {  // the scan: the rest is copied as it is
        header_end = out.size();
        out.append(reinterpret_cast<const char*>(data + pos), size - pos);
        return true;
      }
      if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) return false;
      const size_t length = (size_t(data[pos + 2]) << 8) | data[pos + 3];
      if (length < 2 || pos + 2 + length > size) return false;
      const bool text_segment = marker == 0xFE || (marker >= 0xE0 && marker <= 0xEF);
      if (text_segment && words_.in_bytes(data + pos + 4, length - 2)) {
        ++cut;
      } else {
        out.append(reinterpret_cast<const char*>(data + pos), 2 + length);
      }
      pos += 2 + length;
    }
    return false;
  }

  void action(pdf_obj* a, int depth) {
    if (!a || depth > 32) return;
    if (call([&](fz_context* c) { return pdf_is_array(c, a); })) {
      for (int i = 0, n = len(a); i < n; ++i) action(at(a, i), depth + 1);
      return;
    }
    pdf_obj* js = get(a, PDF_NAME(JS));
    if (call([&](fz_context* c) { return pdf_is_stream(c, js); }))
      counts_["page actions"] += blank_stream(js);
    else
      counts_["page actions"] += blank_key(a, PDF_NAME(JS));
    action(get(a, PDF_NAME(Next)), depth + 1);
  }

  // Blanks the words of the string `dict`[`key`] when `write`; returns how many. The change is
  // shown under `place` when given.
  int blank_key(pdf_obj* dict, pdf_obj* key, bool write = true, const char* place = nullptr) {
    pdf_obj* v = get(dict, key);
    if (!call([&](fz_context* c) { return pdf_is_string(c, v); })) return 0;
    const std::string before = call([&](fz_context* c) { return pdf_to_text_string(c, v); });
    std::string text = before;
    const int n = words_.blank(text);
    if (n > 0 && place) note(place, {before, text});
    if (n > 0 && write)
      call([&](fz_context* c) { pdf_dict_put_text_string(c, dict, key, text.c_str()); });
    return n;
  }

  void note(const char* place, BeyondPages::Change change) {
    std::vector<BeyondPages::Change>& shown = changes_[place];
    if (shown.size() < kShownChanges) shown.push_back(std::move(change));
  }

  // Blanks the words written as plain bytes in a stream; returns how many.
  int blank_stream(pdf_obj* ref) {
    BufferRef buf = BufferRef::adopt(call([&](fz_context* c) { return pdf_load_stream(c, ref); }));
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(ctx(), buf.get(), &data);
    std::string text(reinterpret_cast<const char*>(data), size);
    const int n = words_.blank(text);
    if (n == 0) return 0;
    call([&](fz_context* c) {
      fz_buffer* b = fz_new_buffer_from_copied_data(
          c, reinterpret_cast<const unsigned char*>(text.data()), text.size());
      fz_try(c) {
        pdf_update_stream(c, doc_, ref, b, 0);
      }
      fz_always(c) {
        fz_drop_buffer(c, b);
      }
      fz_catch(c) {
        fz_rethrow(c);
      }
    });
    return n;
  }

  // Whether an object holds a word anywhere: strings, names, keys, streams' data.
  bool holds(pdf_obj* obj, std::vector<int>& seen, int depth) {
    if (!obj || depth > 64) return false;
    const int n_ind =
        call([&](fz_context* c) { return pdf_is_indirect(c, obj) ? pdf_to_num(c, obj) : 0; });
    if (n_ind > 0) {
      if (std::find(seen.begin(), seen.end(), n_ind) != seen.end()) return false;
      seen.push_back(n_ind);
    }
    if (call([&](fz_context* c) { return pdf_is_string(c, obj) || pdf_is_name(c, obj); })) {
      std::string text = call([&](fz_context* c) {
        return pdf_is_name(c, obj) ? pdf_to_name(c, obj) : pdf_to_text_string(c, obj);
      });
      return words_.blank(text) > 0;
    }
    if (call([&](fz_context* c) { return pdf_is_stream(c, obj); }) && data_holds(obj)) return true;
    const bool dict = call([&](fz_context* c) { return pdf_is_dict(c, obj); });
    for (int i = 0, n = len(obj); i < n; ++i) {
      if (dict &&
          holds(call([&](fz_context* c) { return pdf_dict_get_key(c, obj, i); }), seen, depth + 1))
        return true;
      pdf_obj* v =
          dict ? call([&](fz_context* c) { return pdf_dict_get_val(c, obj, i); }) : at(obj, i);
      if (holds(v, seen, depth + 1)) return true;
    }
    return false;
  }

  // Whether a stream's decoded data holds a word (data that cannot be decoded counts as its raw
  // bytes).
  bool data_holds(pdf_obj* ref) {
    fz_buffer* b = nullptr;
    try {
      b = call([&](fz_context* c) { return pdf_load_stream(c, ref); });
    } catch (const Error&) {
      b = call([&](fz_context* c) { return pdf_load_raw_stream(c, ref); });
    }
    BufferRef buf = BufferRef::adopt(b);
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(ctx(), buf.get(), &data);
    return words_.in_bytes(data, size);
  }

  // Whether the embedded files of a /Filespec dictionary hold a word.
  bool file_holds(pdf_obj* spec) {
    pdf_obj* ef = get(spec, PDF_NAME(EF));
    for (int i = 0, n = call([&](fz_context*c) { return pdf_dict_len(c, ef); }); i < n; ++i) {
      pdf_obj* f = call([&](fz_context* c) { return pdf_dict_get_val(c, ef, i); });
      if (call([&](fz_context* c) { return pdf_is_stream(c, f); }) && data_holds(f)) return true;
    }
    return false;
  }

  pdf_obj* get(pdf_obj* dict, pdf_obj* key) const {
    return call([&](fz_context* c) { return pdf_dict_get(c, dict, key); });
  }
  static pdf_obj* at_c(fz_context* c, pdf_obj* array, int i) { return pdf_array_get(c, array, i); }
  pdf_obj* at(pdf_obj* array, int i) const {
    return call([&](fz_context* c) { return pdf_array_get(c, array, i); });
  }
  int len(pdf_obj* obj) const {
    return call([&](fz_context* c) {
      return pdf_is_array(c, obj) ? pdf_array_len(c, obj) : pdf_dict_len(c, obj);
    });
  }
  int num(pdf_obj* obj) const {
    return call([&](fz_context* c) { return pdf_to_num(c, obj); });
  }

  pdf_document* doc_;
  const WordSet& words_;
  bool change_;
  std::map<std::string, int> counts_;
  std::map<std::string, std::vector<BeyondPages::Change>> changes_;
};

enum class Kind { other, form, jpeg };

// What the object `num` is to the hunt.
Kind kind_of(pdf_document* d, pdf_obj* obj) {
  return call([&](fz_context* c) {
    if (!pdf_is_stream(c, obj)) return Kind::other;
    pdf_obj* subtype = pdf_dict_get(c, obj, PDF_NAME(Subtype));
    if (pdf_name_eq(c, subtype, PDF_NAME(Form))) return Kind::form;
    if (pdf_dict_get_int(c, obj, PDF_NAME(PatternType)) == 1) return Kind::form;
    if (!pdf_name_eq(c, subtype, PDF_NAME(Image))) return Kind::other;
    // A JPEG, alone or after other filters (a deflated JPEG).
    pdf_obj* filter = pdf_dict_get(c, obj, PDF_NAME(Filter));
    if (pdf_is_array(c, filter)) filter = pdf_array_get(c, filter, pdf_array_len(c, filter) - 1);
    (void)d;
    return pdf_name_eq(c, filter, PDF_NAME(DCTDecode)) ? Kind::jpeg : Kind::other;
  });
}

}  // namespace

std::vector<BeyondPages> remove_words_from_hiding_places(Document& doc,
                                                         const std::vector<WordsToRemove>& sets,
                                                         const std::vector<int>& censored_pages,
                                                         bool change_document_level) {
  const WordSet w(sets);
  Hunter h(doc, w, change_document_level);
  pdf_document* d = doc.raw();
  const int pages = call([&](fz_context* c) { return pdf_count_pages(c, d); });
  for (int p : censored_pages)
    if (p >= 0 && p < pages)
      h.thumbnail(call([&](fz_context* c) { return pdf_lookup_page_obj(c, d, p); }));
  if (w.none()) return h.report();
  pdf_obj* root =
      call([&](fz_context* c) { return pdf_dict_get(c, pdf_trailer(c, d), PDF_NAME(Root)); });
  std::vector<std::string> names;
  h.attachments(call([&](fz_context* c) { return pdf_dict_getp(c, root, "Names/EmbeddedFiles"); }),
                true, names);
  h.page_labels(call([&](fz_context* c) { return pdf_dict_get(c, root, PDF_NAME(PageLabels)); }));
  for (int p = 0; p < pages; ++p) {
    pdf_obj* page = call([&](fz_context* c) { return pdf_lookup_page_obj(c, d, p); });
    try {
      h.attachment_annotations(page);
      h.page_actions(page);
      h.private_data(page);
      h.marked_content(page, true);
    } catch (const Error& e) {
      throw Error("page " + std::to_string(p + 1) + ": " + e.what());
    }
  }
  const int objects = call([&](fz_context* c) { return pdf_xref_len(c, d); });
  for (int n = 1; n < objects; ++n) {
    ObjRef ref = ObjRef::adopt(call([&](fz_context* c) { return pdf_new_indirect(c, d, n, 0); }));
    switch (kind_of(d, ref.get())) {
      case Kind::form:
        h.private_data(ref.get());
        h.marked_content(ref.get(), false);
        break;
      case Kind::jpeg:
        h.jpeg_metadata(ref.get());
        break;
      case Kind::other:
        break;
    }
  }
  return h.report();
}

std::vector<std::string> attachments_holding(Document& doc,
                                             const std::vector<WordsToRemove>& sets) {
  const WordSet w(sets);
  if (w.none()) return {};
  Hunter h(doc, w);
  pdf_document* d = doc.raw();
  std::vector<std::string> names;
  h.attachments(call([&](fz_context* c) {
                  return pdf_dict_getp(c, pdf_trailer(c, d), "Root/Names/EmbeddedFiles");
                }),
                false, names);
  return names;
}

}  // namespace pdf
