#include "pdf/page_copy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "pdf/ops/copy_pages.h"
#include "pdf/ops/page_words.h"
#include "support/pdf_builder.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

std::shared_ptr<const pdf::Bytes> share(pdf::Bytes bytes) {
  return std::make_shared<const pdf::Bytes>(std::move(bytes));
}

// Pages named by their only text, e.g. "A1", "A2".
pdf::Bytes named_pages(const std::string& prefix, int count) {
  std::vector<testpdf::Page> pages;
  for (int i = 1; i <= count; ++i)
    pages.push_back(testpdf::text_page({prefix + std::to_string(i)}));
  return testpdf::build_pdf(pages);
}

std::vector<std::string> first_words(const pdf::Document& doc) {
  std::vector<std::string> out;
  for (int i = 0; i < doc.page_count(); ++i) {
    auto words = quorel::get_page_words(doc, i);
    out.push_back(words.empty() ? "" : words[0].text);
  }
  return out;
}

// Links of a page: "page N" (from 1) for a link inside the document, the address otherwise.
std::vector<std::string> links_of(const pdf::Document& doc, int page) {
  fz_context* c = pdf::ctx();
  std::vector<std::string> out;
  fz_page* p = fz_load_page(c, &doc.raw()->super, page);
  fz_link* links = fz_load_links(c, p);
  for (fz_link* l = links; l; l = l->next) {
    if (fz_is_external_link(c, l->uri)) {
      out.push_back(l->uri);
    } else {
      fz_location loc = fz_resolve_link(c, &doc.raw()->super, l->uri, nullptr, nullptr);
      out.push_back("page " +
                    std::to_string(fz_page_number_from_location(c, &doc.raw()->super, loc) + 1));
    }
  }
  fz_drop_link(c, links);
  fz_drop_page(c, p);
  return out;
}

std::vector<std::string> annot_types(const pdf::Document& doc, int page) {
  fz_context* c = pdf::ctx();
  std::vector<std::string> out;
  pdf_page* p = pdf_load_page(c, doc.raw(), page);
  for (pdf_annot* a = pdf_first_annot(c, p); a; a = pdf_next_annot(c, a))
    out.push_back(pdf_string_from_annot_type(c, pdf_annot_type(c, a)));
  fz_drop_page(c, &p->super);
  return out;
}

TEST(PageCopy, KeptPagesSourceAfterSourceInAscendingOrder) {
  testpdf::TempDir dir;
  testpdf::write_file(dir / "a.pdf", named_pages("A", 3));
  testpdf::write_file(dir / "c.pdf", named_pages("C", 2));
  auto b_bytes = share(named_pages("B", 2));
  // Encrypted with an owner password only: its streams must arrive decrypted.
  auto locked = share(testpdf::encrypt(named_pages("L", 2), "", "owner"));
  struct Case {
    const char* name;
    std::vector<quorel::PageSource> sources;
    std::vector<std::string> pages;
  } cases[] = {
      {"A1 A3 then B from bytes",
       {{dir / "a.pdf", nullptr, {2, 0}}, {{}, b_bytes, {0, 1}}},
       {"A1", "A3", "B1", "B2"}},
      {"an empty source between two",
       {{dir / "a.pdf", nullptr, {1}}, {dir / "c.pdf", nullptr, {}}, {{}, b_bytes, {1}}},
       {"A2", "B2"}},
      {"an empty source is not even opened",
       {{dir / "missing.pdf", nullptr, {}}, {dir / "c.pdf", nullptr, {1, 0}}},
       {"C1", "C2"}},
      {"bytes win over a path", {{dir / "missing.pdf", b_bytes, {0}}}, {"B1"}},
      {"nothing kept", {{dir / "a.pdf", nullptr, {}}}, {}},
      {"an owner-password source", {{{}, locked, {1}}, {{}, b_bytes, {0}}}, {"L2", "B1"}},
  };
  for (const Case& c : cases) {
    pdf::Bytes out = quorel::copy_pages_to_new_document(c.sources);
    auto doc = pdf::Document::open_bytes(share(out));
    EXPECT_EQ(first_words(doc), c.pages) << c.name;
  }
}

TEST(PageCopy, PageBoxesAndRotationTravel) {
  testpdf::Page turned = testpdf::text_page({"Turned"}, 300, 500);
  turned.rotate = 270;
  auto src = share(testpdf::build_pdf({testpdf::text_page({"Plain"}), turned}));
  auto doc = pdf::Document::open_bytes(share(quorel::copy_pages_to_new_document({{{}, src, {1}}})));
  ASSERT_EQ(doc.page_count(), 1);
  EXPECT_DOUBLE_EQ(doc.page_size(0).width, 500);
  EXPECT_DOUBLE_EQ(doc.page_size(0).height, 300);
  EXPECT_THAT(first_words(doc), ElementsAre("Turned"));
}

// The /Rotate written for page `page` of the file in `bytes`, as another reader finds it.
int rotate_of(const pdf::Bytes& bytes, int page) {
  auto doc = pdf::Document::open_bytes(share(bytes));
  fz_context* c = pdf::ctx();
  pdf_obj* obj = pdf_lookup_page_obj(c, doc.raw(), page);
  return pdf_to_int(c, pdf_dict_get_inheritable(c, obj, PDF_NAME(Rotate)));
}

TEST(PageCopy, TurnsAddToEachPagesOwnRotation) {
  testpdf::Page own = testpdf::text_page({"Own"}, 300, 500);
  own.rotate = 270;
  auto src = share(
      testpdf::build_pdf({testpdf::text_page({"Plain"}), own, testpdf::text_page({"Third"})}));
  struct Case {
    std::map<int, int> turns;
    std::vector<int> rotate;  // read back, pages 1 to 3
  };
  const Case cases[] = {
      {{}, {0, 270, 0}},
      {{{0, 90}, {1, 90}}, {90, 0, 0}},      // 270 + 90 wraps to 0
      {{{1, 180}, {2, 270}}, {0, 90, 270}},  // 270 + 180 = 450 → 90
      {{{2, -90}}, {0, 270, 270}},           // a turn the other way
  };
  for (const Case& c : cases) {
    quorel::PageSource source{{}, src, {0, 1, 2}};
    source.turns = c.turns;
    const pdf::Bytes out = quorel::copy_pages_to_new_document({source});
    for (int page = 0; page < 3; ++page)
      EXPECT_EQ(rotate_of(out, page), c.rotate[static_cast<size_t>(page)]) << page;
    EXPECT_THAT(first_words(pdf::Document::open_bytes(share(out))),
                ElementsAre("Plain", "Own", "Third"));
  }
  // Turns follow their pages when only some are kept, and a second source is counted on.
  quorel::PageSource first{{}, src, {1, 2}};
  first.turns = {{0, 90}, {2, 90}};  // page 0 is not kept
  quorel::PageSource second{{}, src, {0}};
  second.turns = {{0, 180}};
  const pdf::Bytes out = quorel::copy_pages_to_new_document({first, second});
  EXPECT_EQ(rotate_of(out, 0), 270);
  EXPECT_EQ(rotate_of(out, 1), 90);
  EXPECT_EQ(rotate_of(out, 2), 180);
  auto doc = pdf::Document::open_bytes(share(out));
  EXPECT_DOUBLE_EQ(doc.page_size(1).width, 792);  // shown on its side
}

TEST(PageCopy, AnnotationsKeptAndLinksToDroppedPagesRemoved) {
  testpdf::Page first = testpdf::text_page({"A1"});
  first.annots.push_back({"Square", 300, 300, 400, 350, "a note"});
  first.annots.push_back({"Text", 50, 500, 70, 520, "sticky"});
  auto link = [](double y, int target) {
    return testpdf::Link{.x0 = 100, .y0 = y, .x1 = 200, .y1 = y + 20, .target_page = target};
  };
  first.links = {link(100, 2),   // to A3: kept
                 link(130, 1),   // to A2: dropped
                 link(160, -1),  // an address
                 link(190, 1),   // a name for A2: dropped
                 link(220, 2),   // a name for A3: kept
                 link(250, 2)};  // a GoTo action to A3: kept
  first.links[2].uri = "https://example.org/";
  first.links[3].named_dest = "second";
  first.links[4].named_dest = "third";
  first.links[5].as_action = true;

  testpdf::Page third = testpdf::text_page({"A3"});
  third.links.push_back(link(100, 0));  // back to A1
  auto src = share(testpdf::build_pdf({first, testpdf::text_page({"A2"}), third}));

  auto doc =
      pdf::Document::open_bytes(share(quorel::copy_pages_to_new_document({{{}, src, {0, 2}}})));
  ASSERT_EQ(doc.page_count(), 2);
  EXPECT_THAT(annot_types(doc, 0), UnorderedElementsAre("Square", "Text"));
  EXPECT_THAT(links_of(doc, 0),
              UnorderedElementsAre("page 2", "https://example.org/", "page 2", "page 2"));
  EXPECT_THAT(links_of(doc, 1), ElementsAre("page 1"));

  // Keeping only the first page loses every internal link but the address.
  auto alone =
      pdf::Document::open_bytes(share(quorel::copy_pages_to_new_document({{{}, src, {0}}})));
  EXPECT_THAT(links_of(alone, 0), ElementsAre("https://example.org/"));
  EXPECT_THAT(annot_types(alone, 0), UnorderedElementsAre("Square", "Text"));
}

TEST(PageCopy, AnnotationsDoNotDragTheRestOfTheSourceAlong) {
  // Each annotation points back at its page (/P) and so, through the page tree, at every
  // other page: a careless copy of one page would carry all forty.
  std::vector<testpdf::Page> pages;
  for (int i = 1; i <= 40; ++i) {
    testpdf::Page p = testpdf::text_page({"Page " + std::to_string(i), std::string(200, 'x')});
    p.annots.push_back({"Text", 50, 500, 70, 520, "note " + std::to_string(i)});
    pages.push_back(p);
  }
  auto plain = share(testpdf::build_pdf(pages));
  // Some writers get /P wrong: here the fifth page's note names the thirtieth page.
  auto doc = pdf::Document::open_bytes(plain);
  fz_context* c = pdf::ctx();
  pdf_obj* note =
      pdf_array_get(c, pdf_dict_get(c, pdf_lookup_page_obj(c, doc.raw(), 4), PDF_NAME(Annots)), 0);
  pdf_dict_put(c, note, PDF_NAME(P), pdf_lookup_page_obj(c, doc.raw(), 29));
  auto wrong_parent = share(doc.save_to_bytes());

  for (const auto& src : {plain, wrong_parent}) {
    pdf::Bytes out = quorel::copy_pages_to_new_document({{{}, src, {4}}});
    auto copy = pdf::Document::open_bytes(share(out));
    ASSERT_EQ(copy.page_count(), 1);
    EXPECT_THAT(first_words(copy), ElementsAre("Page"));
    EXPECT_THAT(annot_types(copy, 0), ElementsAre("Text"));
    EXPECT_LT(pdf_xref_len(c, copy.raw()), 20);
    // Against the uncompressed source: the saved one packs its forty pages into 8.5 KB, about
    // the fixed cost of any file (the forty pages would add 7 KB to the copy, still caught).
    EXPECT_LT(out.size(), plain->size() / 10);
  }
}

TEST(PageCopy, LongChainsOfLinkedPagesCopy) {
  // Each page links to the next, as navigation links do: copying a page must not follow its
  // links into the next page and so on down the chain.
  constexpr int kPages = 300;
  std::vector<testpdf::Page> pages;
  for (int i = 0; i < kPages; ++i) {
    pages.push_back(testpdf::text_page({"P" + std::to_string(i + 1)}));
    if (i + 1 < kPages)
      pages.back().links.push_back({.x0 = 72, .y0 = 60, .x1 = 200, .y1 = 80, .target_page = i + 1});
  }
  auto src = share(testpdf::build_pdf(pages));
  quorel::PageSource all_but_151{{}, src, {}};
  for (int i = 0; i < kPages; ++i)
    if (i != 150) all_but_151.pages_to_keep.insert(i);

  auto doc = pdf::Document::open_bytes(share(quorel::copy_pages_to_new_document({all_but_151})));
  ASSERT_EQ(doc.page_count(), kPages - 1);
  auto words = first_words(doc);
  EXPECT_EQ(words[149], "P150");
  EXPECT_EQ(words[150], "P152");
  EXPECT_THAT(links_of(doc, 0), ElementsAre("page 2"));
  EXPECT_THAT(links_of(doc, 148), ElementsAre("page 150"));
  EXPECT_THAT(links_of(doc, 149), IsEmpty());  // to the page left out
  EXPECT_THAT(links_of(doc, 150), ElementsAre("page 152"));
  EXPECT_THAT(links_of(doc, kPages - 3), ElementsAre("page " + std::to_string(kPages - 1)));
  EXPECT_THAT(links_of(doc, kPages - 2), IsEmpty());
}

TEST(PageCopy, SamePageTwiceGivesTwoPages) {
  std::vector<pdf::PageSelection> selections;
  selections.push_back({pdf::Document::open_bytes(share(named_pages("A", 2))), {1, 0, 1}});
  auto doc = pdf::Document::open_bytes(share(pdf::copy_pages(std::move(selections))));
  EXPECT_THAT(first_words(doc), ElementsAre("A2", "A1", "A2"));
}

TEST(PageCopy, FailuresSayWhy) {
  testpdf::TempDir dir;
  testpdf::write_file(dir / "three.pdf", named_pages("A", 3));
  testpdf::write_file(dir / "broken.pdf", pdf::Bytes{'%', 'P', 'D', 'F', '-', '1', '.', '4'});
  // Cut after the first objects: MuPDF's repair still lists all the pages, most of them lost.
  // Such a file is refused as a whole, with the count of what was lost (a copy of it would hold
  // null pages).
  pdf::Bytes whole = named_pages("A", 30);
  std::string text(whole.begin(), whole.end());
  text.resize(text.rfind("endobj", text.size() / 2) + 7);
  testpdf::write_file(dir / "cut.pdf", pdf::Bytes(text.begin(), text.end()));
  struct Case {
    quorel::PageSource source;
    const char* message;
  } cases[] = {
      {{dir / "three.pdf", nullptr, {0, 3}}, "page 4 is not in the document (3 pages)"},
#ifdef _WIN32
      {{dir / "gone.pdf", nullptr, {0}}, "gone.pdf: File not found"},
#else
      {{dir / "gone.pdf", nullptr, {0}}, "No such file or directory"},
#endif
      {{dir / "broken.pdf", nullptr, {0}}, "broken.pdf: "},
      {{dir / "cut.pdf", nullptr, {0, 1}},
       "cut.pdf: the file is damaged: 12 of its 30 pages could not"},
  };
  for (const Case& c : cases) {
    try {
      quorel::copy_pages_to_new_document({c.source});
      ADD_FAILURE() << c.message;
    } catch (const pdf::Error& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
}

}  // namespace
