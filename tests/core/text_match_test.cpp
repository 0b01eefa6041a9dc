// The one word matcher: the same matches in every locale, composed and decomposed spellings
// alike, words bounded by what cannot continue them.
#include "model/text_match.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "pdf/ops/burn.h"
#include "support/burn_fixtures.h"

namespace {

// The matched parts of `text`, as UTF-8.
std::vector<std::string> matched(const std::vector<std::string>& patterns, const std::string& text,
                                 quorel::MatchOptions options = {}) {
  const quorel::TextMatcher m(patterns, options);
  std::u32string t;
  EXPECT_TRUE(quorel::decode_utf8(text, t));
  std::vector<std::string> out;
  for (const auto& hit : m.find(t))
    out.push_back(quorel::encode_utf8(t.substr(hit.begin, hit.end - hit.begin)));
  return out;
}

// Restores the locale a case changed.
struct Locale {
  explicit Locale(const char* name) : before(std::setlocale(LC_ALL, nullptr)) {
    ok = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~Locale() { std::setlocale(LC_ALL, before.c_str()); }
  std::string before;
  bool ok = false;
};

struct Case {
  const char* name;
  std::vector<std::string> patterns;
  std::string text;
  bool ignore_case;
  std::vector<std::string> expected;
};

const std::vector<Case> CASES = {
    {"upper accented letter folds", {"élan"}, "Un Élan, un élan.", true, {"Élan", "élan"}},
    {"case kept without folding", {"élan"}, "Un Élan, un élan.", false, {"élan"}},
    {"decomposed text, composed word", {"café"}, "le cafe\xcc\x81 noir", false, {"cafe\xcc\x81"}},
    {"composed text, decomposed word", {"cafe\xcc\x81"}, "le café noir", false, {"café"}},
    {"decomposed upper text folds",
     {"école"},
     "E\xcc\x81"
     "COLE",
     true,
     {"E\xcc\x81"
      "COLE"}},
    {"a mark after the word changes it", {"cafe"}, "cafe\xcc\x81 cafe", false, {"cafe"}},
    {"full folding", {"straße"}, "STRASSE", true, {"STRASSE"}},
    {"Greek oxia and tonos",
     {"\xce\xb4\xcf\x8d\xce\xbd"},
     "\xce\xb4\xe1\xbd\xbb\xce\xbd",
     false,
     {"\xce\xb4\xe1\xbd\xbb\xce\xbd"}},
    {"not inside a longer word", {"secret"}, "secretary secrets secret", false, {"secret"}},
    {"bounded by punctuation and digits",
     {"MetaPost", "document", "Clara", "begin"},
     "6MetaPost \\begin{document} documents,Clara",
     false,
     {"MetaPost", "begin", "document", "Clara"}},
    {"punctuation at the word's ends is not compared",
     {"(secret),"},
     "a secret.",
     false,
     {"secret"}},
    {"next to letters without spaces",
     {"Beamer"},
     "\xe9\x87\x8c\xe4\xba\x86"
     "Beamer\xe3\x80\x82",
     false,
     {"Beamer"}},
    {"letters without spaces match inside a run",
     {"\xe9\x81\xb8\xe6\x8a\x9e"},
     "\xe8\xa9\xa6\xe9\xa8\x93\xe3\x81\xae\xe9\x81\xb8\xe6\x8a\x9e\xe5\xbc\x8f",
     false,
     {"\xe9\x81\xb8\xe6\x8a\x9e"}},
    {"a phrase over any white space",
     {"John Smith"},
     "John  Smith, Johnny Smith, John\nSmith",
     false,
     {"John  Smith", "John\nSmith"}},
    {"the longest of two at one place",
     {"John", "John Smith"},
     "John Smith and John",
     false,
     {"John Smith", "John"}},
};

TEST(TextMatch, SameMatchesInEveryLocale) {
#ifdef _WIN32
  // The C runtime the Windows build links has no UTF-8 locale: a code-page locale whose case
  // rules differ from C's stands in.
  const char* utf8_locale = "French_France.1252";
#else
  const char* utf8_locale = "C.UTF-8";
#endif
  for (const char* locale : {"C", utf8_locale}) {
    Locale l(locale);
    ASSERT_TRUE(l.ok) << locale << " is not available";
    for (const Case& c : CASES) {
      SCOPED_TRACE(std::string(locale) + ": " + c.name);
      EXPECT_EQ(matched(c.patterns, c.text, {.ignore_case = c.ignore_case}), c.expected);
    }
  }
}

TEST(TextMatch, InsideWordsOnRequest) {
  EXPECT_EQ(matched({"cret"}, "secretary secret"), std::vector<std::string>{});
  EXPECT_EQ(matched({"CRET"}, "secretary secret", {.ignore_case = true, .inside_words = true}),
            (std::vector<std::string>{"cret", "cret"}));
}

// Without accents, a letter meets its accented forms, composed or not, either way round; the
// whole accented word is what matches, and a word that only shares the letters is still
// bounded as a word.
TEST(TextMatch, AccentsIgnoredOnRequest) {
  const std::string text = "Résumé, re\u0301sume\u0301, RESUME, resumed, résumés";
  const quorel::MatchOptions plain{}, no_accents{.ignore_accents = true},
      both{.ignore_case = true, .ignore_accents = true};
  EXPECT_EQ(matched({"resume"}, text, plain), std::vector<std::string>{});
  EXPECT_EQ(matched({"resume"}, text, no_accents),
            (std::vector<std::string>{"re\u0301sume\u0301"}));
  EXPECT_EQ(matched({"résumé"}, text, both),
            (std::vector<std::string>{"Résumé", "re\u0301sume\u0301", "RESUME"}));
  EXPECT_EQ(matched({"É"}, "e é E", no_accents), (std::vector<std::string>{"E"}));
  EXPECT_EQ(matched({"ø"}, "o ø", both), (std::vector<std::string>{"ø"}));
}

TEST(TextMatch, PatternsThatCannotMatchAreRefused) {
  for (const std::string& bad : {std::string(""), std::string(" \t "), std::string("bad\xff")})
    EXPECT_THROW(quorel::TextMatcher({bad}, {}), quorel::PatternError) << bad;
}

// The document-level copies are found the same way: in the C locale the title "ÉLAN" is still a
// copy of "élan" regardless of case.
TEST(TextMatch, DocumentLevelCopiesFoldCaseInTheCLocale) {
  Locale l("C");
  ASSERT_TRUE(l.ok);
  burn_test::FixtureDoc d;
  d.pages.resize(1);
  d.pages[0].content = burn_test::times_lines({"kept"}, 700, 14);
  // "ÉLAN", and "café" with its accent as a combining mark.
  d.info = "<< /Title <FEFF00C9004C0041004E> /Subject <FEFF00630061006600650301> >>";
  const pdf::Bytes pristine = burn_test::make_pdf(d);
  quorel::BurnReport report;
  quorel::burn_document(pristine, {}, {.words = {"élan", "café"}, .ignore_case = true}, &report);
  ASSERT_EQ(report.beyond_pages.size(), 1u);
  EXPECT_EQ(report.beyond_pages[0].place, "document information");
  EXPECT_EQ(report.beyond_pages[0].count, 2);
}

}  // namespace
