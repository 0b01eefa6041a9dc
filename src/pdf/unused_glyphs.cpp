/*
 * Takes given words out of font data that no page shows: /ToUnicode entries that read as such a
 * word, and Type 3 glyph procedures that hold one. A scan of the document's objects collects the
 * candidate fonts, which are then loaded and held while each page runs through a device that
 * records pairs of font pointer and glyph id. Only then are the maps rewritten and the procedures
 * deleted, for the codes whose pair was not recorded. Loading has to come before the pages, and
 * the pages before the first change, because the recorded pointers mean something only while the
 * same loaded fonts are alive.
 */
#include "pdf/unused_glyphs.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "pdf/handles.h"
#include "pdf/word_set.h"

namespace pdf {

namespace {

// ---- The entries of a /ToUnicode map ----

struct Token {
  // Half-open offsets that take in the delimiters, since sections are later cut out of the
  // original text by them: for <0041> at offset 10 they are 10 and 16, while `text` is 0041.
  size_t begin = 0, end = 0;  // in the text
  std::string text;           // hex digits of a hex string, else the token itself
  bool hex = false;
};

std::vector<Token> tokens_of(const std::string& s) {
  std::vector<Token> out;
  size_t i = 0;
  auto delimiter = [](char ch) {
    return std::strchr("()<>[]{}/% \t\r\n\f", ch) != nullptr || ch == '\0';
  };
  while (i < s.size()) {
    const char ch = s[i];
    if (ch == '%') {
      while (i < s.size() && s[i] != '\n' && s[i] != '\r') ++i;
    } else if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f' || ch == '\0') {
      ++i;
    } else if (ch == '<' && i + 1 < s.size() && s[i + 1] != '<') {
      Token t{i, i, "", true};
      size_t j = i + 1;
      for (; j < s.size() && s[j] != '>'; ++j)
        if (std::isxdigit(static_cast<unsigned char>(s[j]))) t.text += s[j];
      // An unclosed string ends with the text: j is then s.size(), and j + 1 would lie past the
      // end.
      t.end = std::min(j + 1, s.size());
      out.push_back(t);
      i = t.end;
    } else if (ch == '[' || ch == ']') {
      out.push_back({i, i + 1, std::string(1, ch), false});
      ++i;
    } else if (ch == '(') {
      // A literal string (a CMap name or registry): skipped with its nesting.
      int depth = 0;
      // j starts on the opening parenthesis itself, so depth is 1 before a closing one can be met.
      // In (a(b)c) it goes 1, 2, 1, 0 and the loop stops at the last character. A backslash skips
      // the character after it, so an escaped parenthesis does not count.
      size_t j = i;
      for (; j < s.size(); ++j) {
        if (s[j] == '\\') {
          ++j;
        } else if (s[j] == '(') {
          ++depth;
        } else if (s[j] == ')' && --depth == 0) {
          break;
        }
      }
      out.push_back({i, std::min(j + 1, s.size()), "()", false});
      i = std::min(j + 1, s.size());
    } else {
      // The search starts one past i, so a stray delimiter such as ) or > becomes a token of one
      // character and the loop still advances. It also lets a name keep its leading slash.
      size_t j = i + 1;
      while (j < s.size() && !delimiter(s[j])) ++j;
      out.push_back({i, j, s.substr(i, j - i), false});
      i = j;
    }
  }
  return out;
}

// Expects hex digits only, as a hex token holds. Eight digits are the most an unsigned of 32 bits
// can take, and std::stoul throws on an empty string, so that case is answered with 0.
unsigned code_of(const std::string& hex) {
  return static_cast<unsigned>(hex.empty() ? 0 : std::stoul(hex.substr(0, 8), nullptr, 16));
}

// Splits a destination into UTF-16 units of four digits: 00660069 gives 0066 and 0069, one code
// that reads as "fi".
std::vector<unsigned> units_of(const std::string& hex) {
  std::vector<unsigned> units;
  for (size_t i = 0; i + 4 <= hex.size(); i += 4) units.push_back(code_of(hex.substr(i, 4)));
  return units;
}

std::string utf8_of(const std::vector<unsigned>& units) {
  std::u32string text;
  for (size_t i = 0; i < units.size(); ++i) {
    unsigned u = units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      // A high and a low surrogate join into one character: D83D DE00 gives 10000 + F400 + 200 =
      // 1F600 (hex). The extra step of i skips the low half, already used.
      u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    text.push_back(static_cast<char32_t>(u));
  }
  return quorel::encode_utf8(text);
}

// Fills from the last digit to the first and pads with zeros: 41 hex in 4 digits gives 0041.
std::string hex_of(unsigned value, size_t digits) {
  static const char* const HEX = "0123456789ABCDEF";
  std::string s(digits, '0');
  for (size_t i = digits; i-- > 0; value >>= 4) s[i] = HEX[value & 15];
  return s;
}

// One code and what it reads as.
struct Mapping {
  unsigned code = 0;
  // The width the code was written with. A CMap tells codes apart by their byte length too, so a
  // rewritten <0041> must not turn into <41>.
  size_t code_digits = 2;
  std::vector<unsigned> units;  // UTF-16
};

// A bfchar or bfrange section of the map: where it stands and what it gives, code by code.
struct Section {
  size_t begin = 0, end = 0;  // from its count to the end of its closing keyword
  bool range = false;
  // The ranges as written, for a range section left whole.
  struct Range {
    size_t begin, end;  // the three tokens' text
    std::vector<Mapping> codes;
  };
  std::vector<Range> ranges;  // for a bfchar section, one per entry
};

// Expands each section into single code mappings, keeping the offsets of the source text beside
// them. A section that does not follow the expected pattern up to its closing keyword is left out
// of the result whole, so its text is never rewritten.
std::vector<Section> sections_of(const std::string& text) {
  const std::vector<Token> t = tokens_of(text);
  std::vector<Section> out;
  for (size_t i = 0; i < t.size(); ++i) {
    const bool chars = t[i].text == "beginbfchar" && !t[i].hex;
    const bool ranges = t[i].text == "beginbfrange" && !t[i].hex;
    if (!chars && !ranges) continue;
    Section s;
    s.range = ranges;
    // The count before the keyword belongs to the section, because the rewritten text brings its
    // own counts. Without one, the section starts at the keyword.
    s.begin = i > 0 && !t[i - 1].hex ? t[i - 1].begin : t[i].begin;
    size_t k = i + 1;
    const std::string close = chars ? "endbfchar" : "endbfrange";
    while (k < t.size() && t[k].text != close) {
      if (chars) {
        // Leaving the loop here keeps k on a token that is not the closing keyword, and the test
        // after the loop then skips the section. The other breaks below work the same way.
        if (k + 1 >= t.size() || !t[k].hex || !t[k + 1].hex) break;
        Section::Range r{t[k].begin, t[k + 1].end, {}};
        r.codes.push_back({code_of(t[k].text), t[k].text.size(), units_of(t[k + 1].text)});
        s.ranges.push_back(r);
        k += 2;
        continue;
      }
      if (k + 2 >= t.size() || !t[k].hex || !t[k + 1].hex) break;
      const unsigned lo = code_of(t[k].text), hi = code_of(t[k + 1].text);
      const size_t digits = t[k].text.size();
      Section::Range r{t[k].begin, 0, {}};
      if (t[k + 2].hex) {
        std::vector<unsigned> units = units_of(t[k + 2].text);
        // Only the last unit grows along a range: <41> <43> <0061> gives 41 as 0061, 42 as 0062
        // and 43 as 0063. The limit of 65536 codes bounds the work for a huge range, and ends the
        // loop when hi is the largest unsigned, where c <= hi always holds.
        for (unsigned c = lo; c <= hi && c - lo < 65536 && !units.empty(); ++c) {
          std::vector<unsigned> u = units;
          u.back() += c - lo;
          r.codes.push_back({c, digits, u});
        }
        r.end = t[k + 2].end;
        k += 3;
      } else if (t[k + 2].text == "[") {
        size_t j = k + 3;
        unsigned c = lo;
        // The array form gives one destination per code, counted up from lo; strings left over
        // after hi are ignored.
        for (; j < t.size() && t[j].text != "]"; ++j)
          if (t[j].hex && c <= hi) r.codes.push_back({c++, digits, units_of(t[j].text)});
        if (j >= t.size()) break;
        r.end = t[j].end;
        k = j + 1;
      } else {
        break;
      }
      s.ranges.push_back(r);
    }
    if (k >= t.size() || t[k].text != close) continue;  // not a section that can be rewritten
    s.end = t[k].end;
    out.push_back(s);
    // The scan resumes after the closing keyword, through the ++i of the loop.
    i = k;
  }
  return out;
}

// `text` without the mappings for which `drop` holds; `dropped` counts them.
template <typename Drop>
std::string without(const std::string& text, Drop drop, int& dropped) {
  // The output is pieced together from the original text between changed sections and new text in
  // place of those sections; `at` marks how far the original has been used.
  std::string out;
  size_t at = 0;
  for (const Section& s : sections_of(text)) {
    std::vector<std::string> kept_ranges;
    std::vector<Mapping> kept_chars;
    bool changed = false;
    for (const Section::Range& r : s.ranges) {
      std::vector<Mapping> kept;
      for (const Mapping& m : r.codes)
        if (drop(m))
          ++dropped;
        else
          kept.push_back(m);
      // A range that lost nothing is copied as written, which keeps it short. Entries of a bfchar
      // section never take this way and are collected one by one.
      if (kept.size() == r.codes.size() && s.range) {
        kept_ranges.push_back(text.substr(r.begin, r.end - r.begin));
        continue;
      }
      changed = changed || kept.size() != r.codes.size();
      // A range that lost a code cannot stay one range, so its remaining codes become bfchar
      // entries: 41 to 43 without 42 leaves one entry for 41 and one for 43.
      kept_chars.insert(kept_chars.end(), kept.begin(), kept.end());
    }
    // `at` stays where it is, so the untouched section is copied along with the text around it.
    if (!changed) continue;
    out += text.substr(at, s.begin - at);
    // A CMap section may hold at most 100 entries, so 250 kept ones are written as 100, 100 and
    // 50. With none kept, neither loop writes anything and the section disappears.
    for (size_t i = 0; i < kept_ranges.size(); i += 100) {
      const size_t n = std::min<size_t>(100, kept_ranges.size() - i);
      out += std::to_string(n) + " beginbfrange\n";
      for (size_t k = i; k < i + n; ++k) out += kept_ranges[k] + "\n";
      out += "endbfrange\n";
    }
    for (size_t i = 0; i < kept_chars.size(); i += 100) {
      const size_t n = std::min<size_t>(100, kept_chars.size() - i);
      out += std::to_string(n) + " beginbfchar\n";
      for (size_t k = i; k < i + n; ++k) {
        const Mapping& m = kept_chars[k];
        out += "<" + hex_of(m.code, m.code_digits) + "> <";
        for (unsigned u : m.units) out += hex_of(u, 4);
        out += ">\n";
      }
      out += "endbfchar\n";
    }
    at = s.end;
  }
  // A section's end is never 0, so `at` is still 0 only when no section changed.
  if (at == 0) return text;
  return out + text.substr(at);
}

// ---- Which glyphs the pages show ----

struct UsedGlyphs {
  // Must stay the first member: MuPDF passes the hooks an fz_device pointer, which they cast back
  // to this struct.
  fz_device super;
  // Borrowed from the caller. It is a pointer because MuPDF allocates this struct as plain memory
  // and runs no C++ constructor. Null after a failed insert, which makes the hooks skip all later
  // text.
  std::set<std::pair<const fz_font*, int>>* used;
};

void note_text(fz_device* dev, const fz_text* text) {
  auto* u = reinterpret_cast<UsedGlyphs*>(dev);
  // A C++ exception must not pass through MuPDF's C frames, so it ends here and is reported
  // through the null pointer.
  try {
    for (const fz_text_span* s = text->head; s; s = s->next)
      for (int i = 0; i < s->len; ++i) u->used->insert({s->font, s->items[i].cid});
  } catch (...) {
    // Out of memory: the set misses glyphs; their entries are kept below all the same (see
    // `complete`).
    u->used = nullptr;
  }
}

void used_fill_text(fz_context*, fz_device* dev, const fz_text* text, fz_matrix, fz_colorspace*,
                    const float*, float, fz_color_params) {
  if (reinterpret_cast<UsedGlyphs*>(dev)->used) note_text(dev, text);
}
void used_stroke_text(fz_context*, fz_device* dev, const fz_text* text, const fz_stroke_state*,
                      fz_matrix, fz_colorspace*, const float*, float, fz_color_params) {
  if (reinterpret_cast<UsedGlyphs*>(dev)->used) note_text(dev, text);
}
void used_clip_text(fz_context*, fz_device* dev, const fz_text* text, fz_matrix, fz_rect) {
  if (reinterpret_cast<UsedGlyphs*>(dev)->used) note_text(dev, text);
}
void used_clip_stroke_text(fz_context*, fz_device* dev, const fz_text* text, const fz_stroke_state*,
                           fz_matrix, fz_rect) {
  if (reinterpret_cast<UsedGlyphs*>(dev)->used) note_text(dev, text);
}
// Invisible text arrives here. It can still be selected and copied, so its glyphs count as shown.
void used_ignore_text(fz_context*, fz_device* dev, const fz_text* text, fz_matrix) {
  if (reinterpret_cast<UsedGlyphs*>(dev)->used) note_text(dev, text);
}

// Runs page `page` with its annotations through the device noting the glyphs. C calls only.
void note_page(fz_context* c, pdf_document* d, int page,
               std::set<std::pair<const fz_font*, int>>* used, int* complete) {
  fz_page* p = nullptr;
  UsedGlyphs* dev = nullptr;
  // Both pointers are set inside fz_try and read in fz_always; without fz_var their values could
  // be lost when an error jumps out.
  fz_var(p);
  fz_var(dev);
  fz_try(c) {
    p = fz_load_page(c, &d->super, page);
    dev = reinterpret_cast<UsedGlyphs*>(fz_new_device_of_size(c, sizeof(UsedGlyphs)));
    dev->used = used;
    dev->super.fill_text = used_fill_text;
    dev->super.stroke_text = used_stroke_text;
    dev->super.clip_text = used_clip_text;
    dev->super.clip_stroke_text = used_clip_stroke_text;
    dev->super.ignore_text = used_ignore_text;
    fz_run_page(c, p, &dev->super, fz_identity, nullptr);
    fz_close_device(c, &dev->super);
    if (!dev->used) *complete = 0;
  }
  fz_always(c) {
    fz_drop_device(c, &dev->super);
    fz_drop_page(c, p);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

// ---- The fonts ----

struct Candidate {
  pdf_obj* font = nullptr;  // borrowed from the document
  // The reference to it: MuPDF keeps a loaded font under its object number, and the pages find
  // it so only when it was loaded through a reference.
  ObjRef ref;
  pdf_obj* to_unicode = nullptr;   // a map giving a word for some code, or null
  int map_num = 0;                 // its object number (a map may serve several fonts)
  // Kept by name, not by position, since deleting one entry of /CharProcs may move the others.
  std::vector<std::string> procs;  // Type 3 procedures drawing a word
  pdf_font_desc* desc = nullptr;   // held while the pages run
};

std::string stream_text(pdf_obj* ref) {
  BufferRef buf = BufferRef::adopt(call([&](fz_context* c) { return pdf_load_stream(c, ref); }));
  unsigned char* data = nullptr;
  const size_t size = fz_buffer_storage(ctx(), buf.get(), &data);
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Looks at one code alone: a word spelled over several codes, one letter each, is not found by
// this test.
bool gives_a_word(const WordSet& words, const Mapping& m) {
  std::string text = utf8_of(m.units);
  return words.blank(text) > 0;
}

// The glyph name each code of a Type 3 font draws (its /Differences).
std::map<int, std::string> type3_names(pdf_obj* font) {
  std::map<int, std::string> names;
  pdf_obj* diffs =
      call([&](fz_context* c) { return pdf_dict_getp(c, font, "Encoding/Differences"); });
  const int n = call([&](fz_context* c) { return pdf_array_len(c, diffs); });
  // A number in /Differences sets the code and each name after it takes the next one: [65 /a /b 97
  // /c] gives 65 a, 66 b and 97 c.
  int code = 0;
  for (int i = 0; i < n; ++i) {
    pdf_obj* v = call([&](fz_context* c) { return pdf_array_get(c, diffs, i); });
    if (call([&](fz_context* c) { return pdf_is_number(c, v); })) {
      code = call([&](fz_context* c) { return pdf_to_int(c, v); });
    } else if (call([&](fz_context* c) { return pdf_is_name(c, v); })) {
      names[code++] = call([&](fz_context* c) { return pdf_to_name(c, v); });
    }
  }
  return names;
}

}  // namespace

// Returns an empty list, with the document unchanged, when there are no words, no candidate fonts,
// or no complete record of the glyphs shown. An error while the pages are read also comes before
// the first change.
std::vector<BeyondPages> remove_unused_glyphs_of_words(Document& doc,
                                                       const std::vector<WordsToRemove>& sets) {
  const WordSet w(sets);
  if (w.none()) return {};
  pdf_document* d = doc.raw();

  // The fonts whose map gives a word, or whose Type 3 procedures draw one.
  std::vector<Candidate> fonts;
  const int objects = call([&](fz_context* c) { return pdf_xref_len(c, d); });
  // Going through the object table also finds fonts that no page refers to. Object 0 is the head
  // of the free list, never a font.
  for (int n = 1; n < objects; ++n) {
    ObjRef ref = ObjRef::adopt(call([&](fz_context* c) { return pdf_new_indirect(c, d, n, 0); }));
    pdf_obj* font = call([&](fz_context* c) {
      pdf_obj* o = pdf_resolve_indirect(c, ref.get());
      return pdf_name_eq(c, pdf_dict_get(c, o, PDF_NAME(Type)), PDF_NAME(Font)) &&
                     !pdf_is_stream(c, ref.get())
                 ? o
                 : nullptr;
    });
    if (!font) continue;
    Candidate k;
    k.font = font;
    k.ref = ref;
    pdf_obj* map = call([&](fz_context* c) { return pdf_dict_get(c, font, PDF_NAME(ToUnicode)); });
    if (call([&](fz_context* c) { return pdf_is_stream(c, map); })) {
      for (const Section& s : sections_of(stream_text(map)))
        for (const Section::Range& r : s.ranges)
          for (const Mapping& m : r.codes)
            if (!k.to_unicode && gives_a_word(w, m)) k.to_unicode = map;
      // The object number is what tells later that two fonts use the same map.
      if (k.to_unicode) k.map_num = call([&](fz_context* c) { return pdf_to_num(c, map); });
    }
    pdf_obj* procs =
        call([&](fz_context* c) { return pdf_dict_get(c, font, PDF_NAME(CharProcs)); });
    const int np = call([&](fz_context* c) { return pdf_dict_len(c, procs); });
    for (int i = 0; i < np; ++i) {
      pdf_obj* proc = call([&](fz_context* c) { return pdf_dict_get_val(c, procs, i); });
      if (!call([&](fz_context* c) { return pdf_is_stream(c, proc); })) continue;
      const std::string body = stream_text(proc);
      if (w.in_bytes(reinterpret_cast<const unsigned char*>(body.data()), body.size()))
        k.procs.push_back(
            call([&](fz_context* c) { return pdf_to_name(c, pdf_dict_get_key(c, procs, i)); }));
    }
    if (k.to_unicode || !k.procs.empty()) fonts.push_back(std::move(k));
  }
  if (fonts.empty()) return {};

  // The fonts are loaded (and held) first, so that the pages draw with these very fonts.
  struct Held {
    std::vector<Candidate>& fonts;
    // Releases the fonts on every way out, exceptions included. `held` is declared after `fonts`,
    // so it is destroyed first, while the candidates still exist.
    ~Held() {
      for (Candidate& k : fonts) pdf_drop_font(ctx(), k.desc);
    }
  } held{fonts};
  for (Candidate& k : fonts) {
    Candidate* kp = &k;
    try {
      call([&](fz_context* c) {
        pdf_resource_stack rs = {nullptr, pdf_dict_get(c, kp->font, PDF_NAME(Resources))};
        kp->desc = pdf_load_font(c, d, &rs, kp->ref.get());
      });
    } catch (const Error&) {
      kp->desc = nullptr;  // no page can draw with it: none shows its glyphs
    }
  }
  // Pointers are sound keys here because the candidate fonts stay held: the address of another
  // font may be reused from page to page, but never that of a held one, and only those are looked
  // up.
  std::set<std::pair<const fz_font*, int>> used;
  auto* usedp = &used;
  int complete = 1;
  int* completep = &complete;
  const int pages = doc.page_count();
  for (int p = 0; p < pages; ++p)
    call("page " + std::to_string(p + 1) + ": reading which glyphs it shows",
         [&](fz_context* c) { note_page(c, d, p, usedp, completep); });
  if (!complete) return {};  // what is still shown is not known: everything stays

  // A code is shown when one of the fonts giving it (a map may be shared) shows its glyph.
  auto shown = [&](const Candidate& k, unsigned code) {
    if (!k.desc) return false;
    // For a simple or Type 3 font the code itself is the glyph id the device saw; a Type0 font
    // maps it through its encoding first.
    int cid = static_cast<int>(code);
    if (k.desc->encoding && call([&](fz_context* c) {
          return pdf_name_eq(c, pdf_dict_get(c, k.font, PDF_NAME(Subtype)), PDF_NAME(Type0));
        }))
      cid = pdf_lookup_cmap(k.desc->encoding, code);
    return used.count({k.desc->font, cid}) > 0;
  };
  int entries = 0, procs = 0;
  std::set<int> done;
  for (const Candidate& k : fonts) {
    if (!k.to_unicode) continue;
    // A shared map is rewritten once, on its first font; the test below asks the other fonts that
    // use it.
    if (!done.insert(k.map_num).second) continue;
    const std::string text = stream_text(k.to_unicode);
    int dropped = 0;
    const std::string rewritten = without(
        text,
        [&](const Mapping& m) {
          if (!gives_a_word(w, m)) return false;
          // One font that still shows the code keeps the entry for all the fonts sharing the map.
          for (const Candidate& other : fonts)
            if (other.to_unicode && other.map_num == k.map_num && shown(other, m.code))
              return false;
          return true;
        },
        dropped);
    if (dropped == 0) continue;
    call([&](fz_context* c) {
      fz_buffer* buf = fz_new_buffer_from_copied_data(
          c, reinterpret_cast<const unsigned char*>(rewritten.data()), rewritten.size());
      fz_try(c) {
        // The 0 says that the new data is not compressed. The inner fz_try is there so that the
        // buffer is dropped even when the update throws.
        pdf_update_stream(c, d, k.to_unicode, buf, 0);
      }
      fz_always(c) {
        fz_drop_buffer(c, buf);
      }
      fz_catch(c) {
        fz_rethrow(c);
      }
    });
    entries += dropped;
  }
  for (const Candidate& k : fonts) {
    if (k.procs.empty()) continue;
    const std::map<int, std::string> names = type3_names(k.font);
    for (const std::string& proc : k.procs) {
      // Several codes may draw the same procedure, and one shown code is enough to keep it. A
      // procedure that no code names counts as unused.
      bool in_use = false;
      for (const auto& [code, name] : names)
        if (name == proc && shown(k, static_cast<unsigned>(code))) in_use = true;
      if (in_use) continue;
      call([&](fz_context* c) {
        pdf_dict_dels(c, pdf_dict_get(c, k.font, PDF_NAME(CharProcs)), proc.c_str());
      });
      ++procs;
    }
  }
  std::vector<BeyondPages> out;
  // The counts are of single codes removed from maps and of procedures deleted, not of fonts; a
  // kind with nothing removed is left out.
  if (entries > 0) out.push_back({"font maps", entries});
  if (procs > 0) out.push_back({"Type 3 glyphs", procs});
  return out;
}

}  // namespace pdf
