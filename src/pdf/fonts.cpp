#include "pdf/fonts.h"

#include <cstdint>
#include <filesystem>
#include <map>

#include "pdf/handles.h"
#ifdef _WIN32
#include "platform/font_files.h"
#endif

namespace pdf {

namespace {

constexpr const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kDroidFallback = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
constexpr const char* kBuiltinEmoji = "builtin:emoji";

struct KeyStyle {
  const char* family;  // DejaVu family file prefix
  bool bold;
  bool italic;
};

KeyStyle style_of(const std::string& key) {
  KeyStyle s{"DejaVuSans", false, false};
  if (key.rfind("tiro", 0) == 0) s.family = "DejaVuSerif";
  if (key.rfind("cour", 0) == 0) s.family = "DejaVuSansMono";
  if (key.size() == 5 &&
      (key.rfind("helv", 0) == 0 || key.rfind("tiro", 0) == 0 || key.rfind("cour", 0) == 0)) {
    s.bold = key[4] == 'b';
    s.italic = key[4] == 'i';
  }
  return s;
}

// Fallback fonts for a key, best match first. Files that are not installed are left out.
std::vector<std::string> fallback_chain(const std::string& key) {
  KeyStyle s = style_of(key);
#ifdef _WIN32
  using platform::FontFamily;
  const std::string f = s.family;
  const FontFamily family = f == "DejaVuSerif"      ? FontFamily::serif
                            : f == "DejaVuSansMono" ? FontFamily::mono
                                                    : FontFamily::sans;
  std::vector<std::string> chain = platform::fallback_font_files(family, s.bold, s.italic);
  chain.push_back(kBuiltinEmoji);
  return chain;
#else
  std::string family = s.family;
  std::string slant = family == "DejaVuSerif" ? "Italic" : "Oblique";
  std::vector<std::string> names;
  if (s.bold) names.push_back(family + "-Bold");
  if (s.italic) names.push_back(family + "-" + slant);
  names.push_back(family);
  names.push_back("DejaVuSans");
  std::vector<std::string> chain;
  for (const auto& n : names) {
    std::string path = std::string(kDejaVuDir) + n + ".ttf";
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) chain.push_back(path);
  }
  std::error_code ec;
  if (std::filesystem::is_regular_file(kDroidFallback, ec)) chain.push_back(kDroidFallback);
  chain.push_back(kBuiltinEmoji);
  return chain;
#endif
}

// Fonts loaded once for the process: the standard faces and the fallback files never change.
// A null entry remembers a font that could not be loaded (not one that met a lack of memory). The
// cache owns its references and drops them at exit (the context outlives it: it is never dropped);
// with raw pointers, destroying the map lost the only pointers to the fonts and their glyph caches,
// and they leaked.
fz_font* load_font(const std::string& name) {
  static std::map<std::string, FontRef> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second.get();
  const std::string base14_prefix = "base14:";
  const bool base14 = name.rfind(base14_prefix, 0) == 0;
  const bool emoji = name == kBuiltinEmoji;
  const std::string base14_name = base14 ? name.substr(base14_prefix.size()) : std::string();
  FontRef font;
  try {
    font = FontRef::adopt(call([&](fz_context* c) -> fz_font* {
      if (base14) return fz_new_base14_font(c, base14_name.c_str());
      if (!emoji) return fz_new_font_from_file(c, nullptr, name.c_str(), 0, 0);
      int len = 0;
      const unsigned char* data = fz_lookup_noto_emoji_font(c, &len);
      return data ? fz_new_font_from_memory(c, nullptr, data, len, 0, 0) : nullptr;
    }));
  } catch (const Error& e) {
    // Memory that ran out may come back: not remembered, tried again next time.
    if (e.transient()) throw;
    // Remembered as null: the font is missing or broken, and the next one in the chain is tried.
  }
  return cache.emplace(name, std::move(font)).first->second.get();
}

// Decodes one UTF-8 character; invalid sequences give U+FFFD and advance one byte.
size_t next_rune(const std::string& s, size_t i, int* rune) {
  return static_cast<size_t>(fz_chartorune(rune, s.c_str() + i));
}

}  // namespace

const char* standard_font_name(const std::string& key) {
  static const std::map<std::string, const char*> names = {
      {"helv", "Helvetica"},   {"helvb", "Helvetica-Bold"}, {"helvi", "Helvetica-Oblique"},
      {"tiro", "Times-Roman"}, {"tirob", "Times-Bold"},     {"tiroi", "Times-Italic"},
      {"cour", "Courier"},     {"courb", "Courier-Bold"},   {"couri", "Courier-Oblique"},
  };
  auto it = names.find(key);
  return it == names.end() ? "Helvetica" : it->second;
}

struct FontSet::Impl {
  struct Entry {
    std::string name;
    fz_font* font = nullptr;  // borrowed from the process cache
    bool simple = false;      // standard font with WinAnsi bytes; else CID font, 2-byte glyph ids
    pdf_obj* obj = nullptr;   // owned reference, added at first use
    std::map<int, int> unicode_of_gid;  // CID fonts: the character each glyph was used for
    bool beyond_bmp = false;            // a character above U+FFFF was used
  };
  pdf_document* doc = nullptr;
  std::vector<Entry> entries;

  ~Impl() {
    for (auto& e : entries) pdf_drop_obj(ctx(), e.obj);
  }

  int index_of(const std::string& name, fz_font* font, bool simple) {
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].name == name) return static_cast<int>(i);
    entries.push_back({name, font, simple, nullptr, {}, false});
    return static_cast<int>(entries.size() - 1);
  }
};

FontSet::FontSet(Document& doc) : impl_(std::make_unique<Impl>()) {
  impl_->doc = doc.raw();
}

FontSet::FontSet() : impl_(std::make_unique<Impl>()) {}

FontSet::~FontSet() = default;

double text_width(const std::string& utf8, const std::string& font_key, double size) {
  FontSet measuring;
  double width = 0;
  for (const TextRun& run : measuring.layout(utf8, font_key, size)) width += run.advance;
  return width;
}

namespace {

// The glyph of `u` in `font` (0 when it has none), and a glyph's advance in text space units.
int glyph_of(fz_font* font, int u) {
  return call([&](fz_context* c) { return fz_encode_character(c, font, u); });
}
float advance_of(fz_font* font, int gid) {
  return call([&](fz_context* c) { return fz_advance_glyph(c, font, gid, 0); });
}

}  // namespace

namespace {

// A run of characters drawn with one font, as the split found it.
struct Piece {
  std::string name;  // the font's name in the process cache
  fz_font* font = nullptr;
  bool simple = false;                      // the key's standard font, WinAnsi bytes
  std::string text;                         // the characters drawn, UTF-8
  std::string bytes;                        // the string operand of Tj
  std::vector<std::pair<int, int>> glyphs;  // CID fonts: glyph id and the character it shows
  std::vector<double> advances;             // each character's
  double advance = 0;
};

void append_utf8(std::string& out, int rune) {
  char buf[FZ_UTFMAX];
  out.append(buf, static_cast<size_t>(fz_runetochar(buf, rune)));
}

// The one split of a text by the font that draws each character: the key's standard font for
// WinAnsi characters, else the first font of the key's fallback chain that has it. A character
// no font has is shown as U+FFFD by the first fallback font that has that, or as "?" in the
// standard font when no fallback font is installed at all.
std::vector<Piece> split_by_font(const std::string& utf8, const std::string& key, double size) {
  std::string std_name = std::string("base14:") + standard_font_name(key);
  fz_font* std_font = load_font(std_name);
  if (!std_font) throw Error("cannot load the standard font " + std_name.substr(7));
  std::vector<std::string> chain;  // filled at the first character outside WinAnsi

  std::vector<Piece> pieces;
  auto piece_for = [&](const std::string& name, fz_font* f, bool simple) -> Piece& {
    if (pieces.empty() || pieces.back().name != name) {
      pieces.emplace_back();
      pieces.back().name = name;
      pieces.back().font = f;
      pieces.back().simple = simple;
    }
    return pieces.back();
  };
  auto add_simple = [&](int u, int code) {
    Piece& p = piece_for(std_name, std_font, true);
    append_utf8(p.text, u);
    p.bytes += char(code);
    p.advances.push_back(advance_of(std_font, glyph_of(std_font, u)) * size);
    p.advance += p.advances.back();
  };

  for (size_t i = 0; i < utf8.size();) {
    int u = 0;
    i += next_rune(utf8, i, &u);
    int code = fz_windows_1252_from_unicode(u);
    if (code >= 0) {
      add_simple(u, code);
      continue;
    }
    if (chain.empty()) chain = fallback_chain(key);
    fz_font* chosen = nullptr;
    std::string chosen_name;
    int gid = 0;
    for (int want : {u, 0xFFFD}) {
      for (const auto& name : chain) {
        fz_font* f = load_font(name);
        if (!f) continue;
        int g = glyph_of(f, want);
        if (g > 0) {
          chosen = f;
          chosen_name = name;
          gid = g;
          break;
        }
      }
      if (chosen) break;
    }
    if (!chosen) {  // no fallback font installed at all
      add_simple('?', '?');
      continue;
    }
    const int shown = gid == glyph_of(chosen, u) ? u : 0xFFFD;
    Piece& p = piece_for(chosen_name, chosen, false);
    append_utf8(p.text, shown);
    p.bytes += std::string{char((gid >> 8) & 0xff), char(gid & 0xff)};
    p.glyphs.emplace_back(gid, shown);
    p.advances.push_back(advance_of(chosen, gid) * size);
    p.advance += p.advances.back();
  }
  return pieces;
}

}  // namespace

std::vector<FaceRun> face_runs(const std::string& utf8, const std::string& font_key, double size) {
  std::vector<FaceRun> runs;
  for (Piece& p : split_by_font(utf8, font_key, size)) {
    FaceRun r;
    r.face.family = p.font->family;
    r.face.bold = call([&](fz_context* c) { return fz_font_is_bold(c, p.font); }) != 0;
    r.face.italic = call([&](fz_context* c) { return fz_font_is_italic(c, p.font); }) != 0;
    r.face.standard = p.simple;
    r.text = std::move(p.text);
    r.advance = p.advance;
    r.advances = std::move(p.advances);
    runs.push_back(std::move(r));
  }
  return runs;
}

std::vector<TextRun> FontSet::layout(const std::string& utf8, const std::string& key, double size) {
  std::vector<TextRun> runs;
  for (Piece& p : split_by_font(utf8, key, size)) {
    const int font = impl_->index_of(p.name, p.font, p.simple);
    auto& entry = impl_->entries[static_cast<size_t>(font)];
    for (const auto& [gid, shown] : p.glyphs) {
      entry.unicode_of_gid.emplace(gid, shown);
      entry.beyond_bmp = entry.beyond_bmp || shown > 0xFFFF;
    }
    runs.push_back({font, std::move(p.bytes), p.advance});
  }
  return runs;
}

pdf_obj* FontSet::font_object(int font) {
  auto& e = impl_->entries.at(static_cast<size_t>(font));
  if (e.obj) return e.obj;
  pdf_document* doc = impl_->doc;
  e.obj = call("cannot add the font " + e.name, [&](fz_context* c) {
    return e.simple ? pdf_add_simple_font(c, doc, e.font, PDF_SIMPLE_ENCODING_LATIN)
                    : pdf_add_cid_font(c, doc, e.font);
  });
  return e.obj;
}

namespace {

// "<XXXX>" of a glyph id, "<XXXX>" or "<HHHHLLLL>" (a surrogate pair) of a character.
std::string hex4(int v) {
  static const char* digits = "0123456789ABCDEF";
  return {digits[(v >> 12) & 15], digits[(v >> 8) & 15], digits[(v >> 4) & 15], digits[v & 15]};
}
std::string utf16_hex(int u) {
  if (u <= 0xFFFF) return hex4(u);
  u -= 0x10000;
  return hex4(0xD800 + (u >> 10)) + hex4(0xDC00 + (u & 0x3FF));
}

// A ToUnicode CMap giving each used glyph its character (bfchar blocks hold 100 at most).
std::string to_unicode_cmap(const std::map<int, int>& unicode_of_gid) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  auto it = unicode_of_gid.begin();
  while (it != unicode_of_gid.end()) {
    std::string block;
    int n = 0;
    for (; it != unicode_of_gid.end() && n < 100; ++it, ++n)
      block += "<" + hex4(it->first) + "> <" + utf16_hex(it->second) + ">\n";
    out += std::to_string(n) + " beginbfchar\n" + block + "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

// A subset tag ("ABCDEF+") made of the glyphs kept, as readers expect before a subset's name.
std::string subset_tag(const std::vector<int>& gids) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (int g : gids) h = (h ^ static_cast<uint64_t>(g)) * 0x100000001b3ull;
  std::string tag;
  for (int i = 0; i < 6; ++i, h /= 26) tag += char('A' + h % 26);
  return tag + "+";
}

// Cuts the embedded TrueType file of CID font `type0` down to the glyphs `gids` (ascending, 0
// first), which keep their numbers, and its widths to theirs. Other font files (CFF), and one
// the subsetter cannot read, are kept whole. C calls only.
void subset_font(fz_context* c, pdf_document* doc, pdf_obj* type0, fz_font* font, int* gids,
                 int count, const char* tag) {
  pdf_obj* cid = pdf_array_get(c, pdf_dict_get(c, type0, PDF_NAME(DescendantFonts)), 0);
  pdf_obj* descriptor = pdf_dict_get(c, cid, PDF_NAME(FontDescriptor));
  pdf_obj* file = pdf_dict_get(c, descriptor, PDF_NAME(FontFile2));
  if (!file) return;
  fz_buffer* whole = pdf_load_stream(c, file);
  fz_buffer* cut = nullptr;
  fz_var(cut);
  fz_try(c) {
    cut = fz_subset_ttf_for_gids(c, whole, gids, count, 0, 1);
  }
  fz_always(c) {
    fz_drop_buffer(c, whole);
  }
  fz_catch(c) {
    fz_rethrow_if(c, FZ_ERROR_SYSTEM);
    fz_ignore_error(c);
  }
  if (!cut) return;
  pdf_obj* widths = nullptr;
  fz_var(widths);
  fz_try(c) {
    pdf_update_stream(c, doc, file, cut, 0);
    pdf_dict_put_int(c, file, PDF_NAME(Length1), static_cast<int64_t>(cut->len));
    // The widths of the glyphs kept, computed as MuPDF's own table of the whole font is.
    widths = pdf_new_array(c, doc, 2 * count);
    for (int i = 0; i < count; ++i) {
      pdf_array_push_int(c, widths, gids[i]);
      pdf_obj* w = pdf_array_push_array(c, widths, 1);
      pdf_array_push_int(c, w, static_cast<int64_t>(fz_advance_glyph(c, font, gids[i], 0) * 1000));
    }
    pdf_dict_put(c, cid, PDF_NAME(W), widths);
    char name[256];
    fz_snprintf(name, sizeof name, "%s%s", tag, pdf_dict_get_name(c, cid, PDF_NAME(BaseFont)));
    pdf_dict_put_name(c, type0, PDF_NAME(BaseFont), name);
    pdf_dict_put_name(c, cid, PDF_NAME(BaseFont), name);
    pdf_dict_put_name(c, descriptor, PDF_NAME(FontName), name);
  }
  fz_always(c) {
    pdf_drop_obj(c, widths);
    fz_drop_buffer(c, cut);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

}  // namespace

void FontSet::finish(bool subset) {
  pdf_document* doc = impl_->doc;
  for (auto& e : impl_->entries) {
    if (e.simple || !e.obj) continue;
    // A subset's text map holds the glyphs used and nothing else, as the file does.
    if (e.beyond_bmp || subset) {
      const std::string cmap = to_unicode_cmap(e.unicode_of_gid);
      BufferRef buf = BufferRef::adopt(call([&](fz_context* c) {
        return fz_new_buffer_from_copied_data(
            c, reinterpret_cast<const unsigned char*>(cmap.data()), cmap.size());
      }));
      call("cannot map the font " + e.name + " to text", [&](fz_context* c) {
        pdf_dict_put_drop(c, e.obj, PDF_NAME(ToUnicode),
                          pdf_add_stream(c, doc, buf.get(), nullptr, 0));
      });
    }
    if (!subset) continue;
    std::vector<int> gids{0};
    for (const auto& [gid, unicode] : e.unicode_of_gid) gids.push_back(gid);
    const std::string tag = subset_tag(gids);
    call("cannot subset the font " + e.name, [&](fz_context* c) {
      subset_font(c, doc, e.obj, e.font, gids.data(), static_cast<int>(gids.size()), tag.c_str());
    });
  }
}

}  // namespace pdf
