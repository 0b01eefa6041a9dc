// The Modify tab: layout, adding, the thumbnail grid, striking, removing, clearing, the
// language, and the thumbnail cache.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "model/theme.h"
#include "modify_fixture.h"
#include "pdf/render.h"
#include "view_helpers.h"

namespace gui_test {
namespace {

using Kind = platform::ScriptedDialogs::Kind;
using Strings = std::vector<std::string>;

constexpr const char* kPlaceholderFr =
    "+ Ajouter PDF\n\nSupprimer des pages\n\n→ Ajoutez des PDF puis supprimez les pages "
    "inutiles avec ✕.";

TEST_F(ModifyTest, LayoutAndEmptyState) {
  ModifyTab& t = tab();
  EXPECT_EQ(t.lbl_heading.text(), "📄 MODIFIER");
  EXPECT_EQ(t.btn_add.text(), "+ Ajouter PDF");
  EXPECT_EQ(t.btn_remove.text(), "- Retirer");
  EXPECT_EQ(t.btn_clear.text(), "Tout effacer");
  EXPECT_EQ(t.btn_merge.text(), "FUSIONNER");
  EXPECT_EQ(t.btn_remove.fg_color(), quorel::color("danger"));
  EXPECT_EQ(t.btn_merge.fg_color(), quorel::color("success"));
  EXPECT_EQ(t.left_frame.width(), 220);
  EXPECT_EQ(option(t.listbox, "-selectmode"), "multiple");
  EXPECT_EQ(option(t.listbox, "-width"), "22");
  EXPECT_EQ(option(t.listbox, "-background"), quorel::color("bg_dark"));
  // The list box sits left of the scrolled area, which takes the rest of the width.
  EXPECT_GT(t.content_frame.width(), 400);
  EXPECT_LT(tk::to_int(interp->call({"winfo", "rootx", t.listbox.path()})),
            tk::to_int(interp->call({"winfo", "rootx", t.content_frame.geometry_path()})));

  // Only the empty-state text.
  EXPECT_TRUE(only_placeholder());
  EXPECT_EQ(t.grid->placeholder().text(), kPlaceholderFr);
  auto info = grid_info(t.grid->placeholder());
  EXPECT_EQ(info["-row"], "0");
  EXPECT_EQ(info["-padx"], "20");
  EXPECT_EQ(info["-pady"], "50");

  // A cancelled add dialog adds nothing and shows the same.
  dialogs.open_files_answers.push_back({});
  click_button(t.btn_add.path());
  pump();
  ASSERT_EQ(dialogs.of_kind(Kind::open_files).size(), 1u);
  EXPECT_EQ(dialogs.of_kind(Kind::open_files)[0].file_options.filetypes.at(0).patterns, "*.pdf");
  EXPECT_EQ(dialogs.of_kind(Kind::open_files)[0].file_options.initial_dir, home.string());
  EXPECT_TRUE(t.sources.empty());
  EXPECT_TRUE(only_placeholder());
  EXPECT_EQ(t.grid->placeholder().text(), kPlaceholderFr);
}

TEST_F(ModifyTest, AddingReportsEachUnreadableFileAndSkipsDuplicates) {
  const std::string a = pdf_file("a.pdf", "A", 2);
  const std::string b = pdf_file("b [x] $HOME.pdf", "B", 3);
  testpdf::write_file(dir / "damaged.pdf", pdf::Bytes{'%', 'P', 'D', 'F', '-', '1', '.', '4'});
  testpdf::write_file(dir / "locked.pdf", testpdf::encrypt(named_pages("L", 1), "user", "owner"));
  const std::string damaged = (dir / "damaged.pdf").string();
  const std::string locked = (dir / "locked.pdf").string();

  add({a, damaged, b});
  ModifyTab& t = tab();
  auto errors = dialogs.of_kind(Kind::error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].title, "Erreur");
  const std::string damaged_text = "Ce fichier PDF est endommagé et ne peut pas être réparé.\n";
  EXPECT_EQ(errors[0].message.rfind(damaged_text, 0), 0u) << errors[0].message;
  EXPECT_GT(errors[0].message.size(), damaged_text.size());
  EXPECT_EQ(t.listbox.items(), (Strings{"a.pdf", "b [x] $HOME.pdf"}));
  ASSERT_EQ(t.sources.size(), 2u);
  EXPECT_EQ(t.sources[1].path, b);
  EXPECT_EQ(t.sources[1].pages_to_keep, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(headers(), (Strings{"a.pdf (2/2)", "b [x] $HOME.pdf (3/3)"}));
  EXPECT_EQ(quorel::load_preferences().last_directory(), dir.path().string());

  // Paths already in the list are skipped; a password-protected file whose prompt is cancelled
  // is left out without a word; a missing file is one more error.
  add({b, locked, a, (dir / "missing.pdf").string()});
  errors = dialogs.of_kind(Kind::error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(dialogs.of_kind(Kind::password).size(), 1u);
  EXPECT_EQ(errors[1].message.rfind("Ce fichier ne peut pas être lu.\n", 0), 0u)
      << errors[1].message;
  EXPECT_NE(errors[1].message.find("missing.pdf"), std::string::npos) << errors[1].message;
  EXPECT_EQ(t.listbox.items(), (Strings{"a.pdf", "b [x] $HOME.pdf"}));
  EXPECT_EQ(t.sources.size(), 2u);
}

// One file reached through other names (a hard link; a symbolic link; on Windows another
// case) is one source; a copy with the same bytes is another file.
TEST_F(ModifyTest, TheSameFileUnderAnotherNameIsAddedOnce) {
  const std::string a = pdf_file("a.pdf", "A", 2);
  std::filesystem::create_hard_link(dir / "a.pdf", dir / "lien.pdf");
  std::filesystem::copy_file(dir / "a.pdf", dir / "copie.pdf");
  std::vector<std::string> same = {(dir / "lien.pdf").string()};
#ifdef _WIN32
  same.push_back((dir / "A.PDF").string());
#else
  std::filesystem::create_symlink(dir / "a.pdf", dir / "symbolique.pdf");
  same.push_back((dir / "symbolique.pdf").string());
#endif
  add({a});
  add(same);
  ModifyTab& t = tab();
  EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
  EXPECT_EQ(t.listbox.items(), (Strings{"a.pdf"}));
  add({(dir / "copie.pdf").string(), (dir / "lien.pdf").string()});
  EXPECT_EQ(t.listbox.items(), (Strings{"a.pdf", "copie.pdf"}));
  EXPECT_EQ(t.sources.size(), 2u);
}

// A long name is cut in the middle, its start and its end readable; where the pointer rests,
// the entry shows its whole path.
TEST_F(ModifyTest, LongNamesAreCutInTheMiddleAndTheirPathShowsOnHover) {
  ModifyTab& t = tab();
  const std::string shortname = pdf_file("a.pdf", "A", 1);
  const std::string longname = pdf_file("39-R-intro-aes256-userpw.pdf", "L", 1);
  add({shortname, longname});
  EXPECT_EQ(t.listbox.items(), (Strings{"a.pdf", "39-R-intro-…6-userpw.pdf"}));
  interp->update();
  const std::vector<std::string> box = interp->call_list({t.listbox.path(), "bbox", 1});
  ASSERT_EQ(box.size(), 4u);
  const int y = std::stoi(box[1]) + std::stoi(box[3]) / 2;
  interp->generate(t.listbox.path(), "<Motion>", {"-x", 10, "-y", y});
  EXPECT_EQ(t.listbox.shown_tip(), longname);
  interp->generate(t.listbox.path(), "<Leave>", {});
  EXPECT_EQ(t.listbox.shown_tip(), "");
}

TEST_F(ModifyTest, GridPlacesHeadersAndCardsInRows) {
  add({pdf_file("long.pdf", "L", 12), pdf_file("next.pdf", "N", 2)});
  ModifyTab& t = tab();
  settle_grid();
  const int n = t.grid->columns();
  ASSERT_GE(n, 2);
  const int rows = (12 + n - 1) / n;
  const auto& heads = t.grid->headers();
  const auto& shown = cards();
  ASSERT_EQ(heads.size(), 2u);
  ASSERT_EQ(shown.size(), 14u);
  EXPECT_EQ(heads[0].row, 0);
  EXPECT_EQ(heads[0].pad_top, 5);
  // 12 kept pages: a header row and rows of n cards, the last one holding the rest.
  for (int k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    const auto& card = shown[static_cast<size_t>(k)];
    EXPECT_EQ(card.row, 1 + k / n);
    EXPECT_EQ(card.column, k % n);
    EXPECT_EQ(card.count.text(), std::to_string(k + 1) + "/12");
  }
  // The next source starts in the row after them, with more room above.
  EXPECT_EQ(heads[1].row, 1 + rows);
  EXPECT_EQ(heads[1].pad_top, 15);
  EXPECT_EQ(shown[12].row, 2 + rows);
  EXPECT_EQ(t.grid->rows(), 3 + rows);
  ASSERT_EQ(t.grid->images().size(), 14u);

  // A thumbnail is the page at 0.28 pixels per point.
  const tk::Photo& thumb = *t.grid->images()[0];
  EXPECT_EQ(thumb.width(), pdf::rendered_extent(612, THUMB_SCALE));
  EXPECT_EQ(thumb.height(), pdf::rendered_extent(792, THUMB_SCALE));
  EXPECT_EQ(option(shown[0].image, "-image"), thumb.name());
  EXPECT_EQ(option(shown[0].image, "-background"), quorel::color("bg_section"));
  pump();
  // Cards of one row line up: same width, the same top, each to the right of the last.
  auto root_x = [&](const ui::Widget& w) {
    return tk::to_int(interp->call({"winfo", "rootx", w.geometry_path()}));
  };
  auto root_y = [&](const ui::Widget& w) {
    return tk::to_int(interp->call({"winfo", "rooty", w.geometry_path()}));
  };
  EXPECT_EQ(shown[0].frame.width(), shown[1].frame.width());
  EXPECT_EQ(root_y(shown[0].frame), root_y(shown[1].frame));
  EXPECT_GT(root_x(shown[1].frame), root_x(shown[0].frame) + shown[0].frame.width());
  EXPECT_GT(root_y(shown[static_cast<size_t>(n)].frame),
            root_y(shown[0].frame) + shown[0].frame.height());
  EXPECT_GT(root_y(shown[0].frame), root_y(heads[0].label));
  EXPECT_EQ(shown[0].strike.text(), "✕");
  EXPECT_EQ(shown[0].strike.width(), 28);
  EXPECT_EQ(shown[0].strike.height(), 28);
}

// At the default width and at 1024 pixels, every card of a row is inside the visible width
// (nothing to scroll sideways), the row holds as many cards as fit, all cards are one width
// whatever their page's size, and a change of the window's width re-flows the rows.
TEST_F(ModifyTest, RowsHoldTheCardsThatFitAtOneWidth) {
  add({pdf_file("letter.pdf", "L", 9)});
  testpdf::write_file(dir / "wide.pdf", testpdf::build_pdf({testpdf::text_page({"W1"}, 842, 595),
                                                            testpdf::text_page({"W2"}, 420, 595)}));
  add({(dir / "wide.pdf").string()});
  ModifyTab& t = tab();
  pump(5);
  ASSERT_EQ(interp->call({"wm", "geometry", "."}).substr(0, 8), "1300x850");
  const std::string canvas = t.grid->canvas_path();
  auto n = [&](const char* what, const std::string& w) {
    return tk::to_int(interp->call({"winfo", what, w}));
  };
  int columns_before = 0;
  for (const char* size : {"1300x850", "1024x768", "1300x850"}) {
    SCOPED_TRACE(size);
    interp->call({"wm", "geometry", ".", size});
    pump(8);
    settle_grid();
    const int left = n("rootx", canvas), width = n("width", canvas);
    const int columns = t.grid->columns();
    EXPECT_EQ(columns, static_cast<int>(width / t.grid->cell_width())) << "as many as fit";
    if (columns_before) EXPECT_NE(columns, columns_before) << "re-flowed";
    columns_before = columns;
    ASSERT_GT(cards().size(), static_cast<size_t>(columns));
    const int card_width = cards()[0].frame.req_width();
    for (const auto& c : cards()) {
      SCOPED_TRACE(c.count_text);
      EXPECT_EQ(c.frame.req_width(), card_width);
      EXPECT_LT(c.column, columns);
      if (!c.frame.viewable()) continue;  // placed below the view
      for (const ui::Widget* w :
           {static_cast<const ui::Widget*>(&c.frame), static_cast<const ui::Widget*>(&c.strike),
            static_cast<const ui::Widget*>(&c.turn_right)}) {
        EXPECT_GE(n("rootx", w->geometry_path()), left);
        EXPECT_LE(n("rootx", w->geometry_path()) + n("width", w->geometry_path()), left + width);
      }
    }
    EXPECT_EQ(t.grid->xview(), (std::pair<double, double>{0.0, 1.0}));
  }
}

// A struck card stays in its place, marked, and its second press brings the page back; the
// kept cards count among the kept pages.
TEST_F(ModifyTest, StrikingMarksCardsAndASecondPressRestoresThem) {
  add({pdf_file("eight.pdf", "P", 8), pdf_file("two.pdf", "T", 2)});
  ModifyTab& t = tab();
  t._remove_page(0, 1);
  EXPECT_EQ(card_labels(),
            (Strings{"1/7", "Supprimée", "2/7", "3/7", "4/7", "5/7", "6/7", "7/7", "1/2", "2/2"}));
  EXPECT_EQ(headers(), (Strings{"eight.pdf (7/8)", "two.pdf (2/2)"}));
  auto card_of = [&](int src, int page) -> const app::ThumbnailGrid::Card& {
    for (const auto& c : cards())
      if (c.src_idx == src && c.page_idx == page) return c;
    ADD_FAILURE() << "no card for " << src << "/" << page;
    return cards().front();
  };
  auto expect_marked = [&](int page, bool struck) {
    SCOPED_TRACE(page);
    const auto& c = card_of(0, page);
    EXPECT_EQ(c.struck, struck);
    EXPECT_EQ(c.strike.text(), struck ? "↺" : "✕");
    EXPECT_EQ(c.frame.fg_color(), quorel::color(struck ? "danger" : "bg_section"));
  };
  expect_marked(1, true);
  expect_marked(0, false);

  // Card 3/7 shows page index 3 (page 1 is struck).
  EXPECT_EQ(card_of(0, 3).count.text(), "3/7");
  click_button(std::string(card_of(0, 3).strike.path()));
  pump();
  EXPECT_EQ(t.sources[0].pages_to_keep, (std::set<int>{0, 2, 4, 5, 6, 7}));
  EXPECT_EQ(card_labels(), (Strings{"1/6", "Supprimée", "2/6", "Supprimée", "3/6", "4/6", "5/6",
                                    "6/6", "1/2", "2/2"}));
  EXPECT_EQ(headers(), (Strings{"eight.pdf (6/8)", "two.pdf (2/2)"}));
  expect_marked(3, true);

  // A page not kept, a page the file does not have, a source that is not there: nothing.
  t._remove_page(0, 3);
  t._remove_page(7, 0);
  t._restore_page(0, 8);
  t._restore_page(0, -1);
  t._restore_page(7, 0);
  EXPECT_EQ(t.sources[0].pages_to_keep.size(), 6u);

  // The second press restores the page where it was.
  click_button(std::string(card_of(0, 1).strike.path()));
  pump();
  EXPECT_EQ(t.sources[0].pages_to_keep, (std::set<int>{0, 1, 2, 4, 5, 6, 7}));
  expect_marked(1, false);
  EXPECT_EQ(card_of(0, 1).count.text(), "2/7");
  EXPECT_EQ(headers(), (Strings{"eight.pdf (7/8)", "two.pdf (2/2)"}));

  // Every page struck: the cards stay, struck, under a header that says so; the list entry
  // stays.
  for (int p : {0, 1, 2, 4, 5, 6, 7}) t._remove_page(0, p);
  EXPECT_EQ(headers(),
            (Strings{"eight.pdf (0/8) — toutes les pages sont supprimées", "two.pdf (2/2)"}));
  EXPECT_EQ(t.grid->headers()[0].row, 0);
  EXPECT_EQ(t.grid->headers()[1].row, 3);
  const Strings labels = card_labels();
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "Supprimée"), 8);
  EXPECT_EQ(t.listbox.items(), (Strings{"eight.pdf", "two.pdf"}));
  EXPECT_EQ(t.sources.size(), 2u);

  // The last card's own button strikes it (the path is copied: the card is reused by the
  // rebuild).
  t.grid->bring_into_view(1, 1);
  pump();
  ASSERT_EQ(cards().back().page_idx, 1);
  click_button(std::string(cards().back().strike.path()));
  pump();
  EXPECT_EQ(card_labels().back(), "Supprimée");
  EXPECT_EQ(t.sources[1].pages_to_keep, (std::set<int>{0}));
}

TEST_F(ModifyTest, RemoveDeletesTheSelectedSourcesAndClearEmptiesAll) {
  std::vector<std::string> paths;
  for (const char* n : {"s0", "s1", "s2", "s3", "s4"})
    paths.push_back(pdf_file(std::string(n) + ".pdf", n, 1));
  add(paths);
  ModifyTab& t = tab();

  // Nothing selected: only a rebuild.
  click_button(t.btn_remove.path());
  EXPECT_EQ(t.sources.size(), 5u);
  EXPECT_EQ(headers().size(), 5u);

  t.listbox.select(1);
  t.listbox.select(3);
  click_button(t.btn_remove.path());
  EXPECT_EQ(t.listbox.items(), (Strings{"s0.pdf", "s2.pdf", "s4.pdf"}));
  ASSERT_EQ(t.sources.size(), 3u);
  EXPECT_EQ(t.sources[1].path, paths[2]);
  EXPECT_EQ(headers(), (Strings{"s0.pdf (1/1)", "s2.pdf (1/1)", "s4.pdf (1/1)"}));
  // The cards strike pages of the sources at their new places.
  click_button(std::string(cards()[1].strike.path()));
  EXPECT_TRUE(t.sources[1].pages_to_keep.empty());
  EXPECT_EQ(t.sources[2].pages_to_keep.size(), 1u);

  click_button(t.btn_clear.path());
  EXPECT_EQ(t.listbox.size(), 0);
  EXPECT_TRUE(t.sources.empty());
  EXPECT_TRUE(only_placeholder());
  EXPECT_EQ(t.grid->placeholder().text(), kPlaceholderFr);
  EXPECT_TRUE(t.grid->images().empty());
  EXPECT_EQ(t.grid->cache().size(), 0u);
}

// The selected source moves up or down with its list entry, which stays selected; the grid
// and the merge follow the new order.
TEST_F(ModifyTest, SourcesMoveUpAndDown) {
  std::vector<std::string> paths;
  for (const char* n : {"s0", "s1", "s2"}) paths.push_back(pdf_file(std::string(n) + ".pdf", n, 1));
  add(paths);
  ModifyTab& t = tab();
  EXPECT_EQ(t.btn_move_up.text(), "▲ Monter");
  struct Step {
    int selected;
    bool up;
    Strings order;
  } steps[] = {
      {2, true, {"s0.pdf", "s2.pdf", "s1.pdf"}},   // the last one up
      {1, true, {"s2.pdf", "s0.pdf", "s1.pdf"}},   // and up again, to the top
      {0, true, {"s2.pdf", "s0.pdf", "s1.pdf"}},   // the first cannot go up
      {0, false, {"s0.pdf", "s2.pdf", "s1.pdf"}},  // down
      {2, false, {"s0.pdf", "s2.pdf", "s1.pdf"}},  // the last cannot go down
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.selected);
    t.listbox.clear_selection();
    t.listbox.select(s.selected);
    click_button((s.up ? t.btn_move_up : t.btn_move_down).path());
    EXPECT_EQ(t.listbox.items(), s.order);
    Strings heads;
    for (const std::string& name : s.order) heads.push_back(name + " (1/1)");
    EXPECT_EQ(headers(), heads);
    for (size_t i = 0; i < s.order.size(); ++i)
      EXPECT_EQ(std::filesystem::path(*t.sources[i].path).filename().string(), s.order[i]);
  }
  EXPECT_EQ(t.listbox.selection(), (std::vector<int>{2}));
  // Nothing or two selected: nothing moves.
  t.listbox.select(0);
  click_button(t.btn_move_down.path());
  EXPECT_EQ(t.listbox.items(), (Strings{"s0.pdf", "s2.pdf", "s1.pdf"}));

  app->lang = "en";
  t.update_language();
  EXPECT_EQ(t.btn_move_down.text(), "▼ Move down");
}

TEST_F(ModifyTest, LanguageChangeRelabelsTheTabAndEditorHeaders) {
  ModifyTab& t = tab();
  auto bytes = std::make_shared<const pdf::Bytes>(named_pages("E", 3));
  t.sources.push_back({std::nullopt, {0, 1, 2}, bytes, true});
  t.listbox.append("Document éditeur");
  t._refresh_display();
  EXPECT_EQ(headers(), (Strings{"Document éditeur (3/3)"}));

  app->lang = "en";
  t.update_language();
  EXPECT_EQ(t.lbl_heading.text(), "📄 MODIFY");
  EXPECT_EQ(t.btn_add.text(), "+ Add PDF");
  EXPECT_EQ(t.btn_remove.text(), "- Remove");
  EXPECT_EQ(t.btn_clear.text(), "Clear all");
  EXPECT_EQ(t.btn_merge.text(), "MERGE");
  EXPECT_EQ(headers(), (Strings{"Document from editor (3/3)"}));
  // The list names it in the language shown too, as the grid does.
  EXPECT_EQ(t.listbox.items(), (Strings{"Document from editor"}));

  t._clear();
  EXPECT_EQ(t.grid->placeholder().text(),
            "+ Add PDF\n\nDelete pages\n\n→ Add PDFs then remove unwanted pages with ✕.");
}

TEST_F(ModifyTest, ThumbnailsAreRenderedOncePerFileVersion) {
  const std::string a = pdf_file("a.pdf", "A", 6);
  const std::string b = pdf_file("b.pdf", "B", 2);
  add({a, b});
  ModifyTab& t = tab();
  settle_grid();
  EXPECT_EQ(t.grid->cache().renders(), 8);
  // Striking and relabelling render nothing again; the struck page's card keeps its photo.
  t._remove_page(0, 2);
  t.update_language();
  settle_grid();
  EXPECT_EQ(t.grid->cache().renders(), 8);
  EXPECT_EQ(t.grid->cache().size(), 8u);

  // A file replaced on the disk shows its new content at the next rebuild.
  testpdf::write_file(a, named_pages("Z", 4));
  t._remove_page(1, 0);
  EXPECT_EQ(headers(), (Strings{"a.pdf (5/4)", "b.pdf (1/2)"}));  // kept pages 4, 5 are gone
  settle_grid();
  EXPECT_EQ(cards().size(), 6u);  // the four pages of a; b's two, its first struck
  EXPECT_EQ(t.grid->cache().renders(), 12);
  EXPECT_EQ(t.grid->headers()[1].row, 2);  // after the row the four cards took

  // A deleted file leaves the grid silently and stays in the list; the next source takes
  // its place.
  std::filesystem::remove(testpdf::FileName(a).path);
  t._refresh_display();
  EXPECT_EQ(headers(), (Strings{"b.pdf (1/2)"}));
  EXPECT_EQ(t.grid->headers()[0].row, 0);
  EXPECT_EQ(t.listbox.items(), (Strings{"a.pdf", "b.pdf"}));
  EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
}

// A source of 1000 pages: a grid far taller than X11's 32 767-pixel window limit. Widgets and
// thumbnails exist only near the view (placeholders first, then thumbnails), the last card is
// reachable and strikable, and striking touches only what changed.
TEST_F(ModifyTest, AThousandPageSourceCostsWhatIsOnScreen) {
  add({pdf_file("long.pdf", "L", 1000)});
  ModifyTab& t = tab();
  const size_t near = cards().size();
  EXPECT_GT(near, 5u);
  EXPECT_LT(near, 60u);
  EXPECT_EQ(t.grid->rows(), 1 + (1000 + t.grid->columns() - 1) / t.grid->columns());
  EXPECT_GT(t.grid->cache().renders(), 0);  // the cards in view at once
  bool placeholders = false;
  for (const auto& c : cards()) placeholders = placeholders || c.pending;
  EXPECT_TRUE(placeholders);  // the margin's come step by step
  settle_grid();
  for (const auto& c : cards()) EXPECT_FALSE(c.pending) << c.count_text;
  EXPECT_EQ(t.grid->images().size(), near);
  EXPECT_EQ(t.grid->cache().renders(), static_cast<long>(near));

  // Striking a card in view re-renders nothing: the cards stay where they are.
  const long renders = t.grid->cache().renders();
  const size_t widgets = interp->call_list({"winfo", "children", t.grid->canvas_path()}).size();
  click_button(std::string(cards()[2].strike.path()));
  pump();
  settle_grid();
  EXPECT_EQ(t.sources[0].pages_to_keep.size(), 999u);
  EXPECT_FALSE(t.sources[0].pages_to_keep.count(2));
  EXPECT_EQ(t.grid->cache().renders(), renders);
  EXPECT_LE(interp->call_list({"winfo", "children", t.grid->canvas_path()}).size(), widgets);
  EXPECT_EQ(cards()[2].count.text(), "Supprimée");
  EXPECT_EQ(cards()[3].count.text(), "3/999");

  // The last card, about 60 000 pixels down, is shown and strikes its page.
  t.grid->bring_into_view(0, 999);
  pump();
  const app::ThumbnailGrid::Card* last = nullptr;
  for (const auto& c : cards())
    if (c.count_text == "999/999") last = &c;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->page_idx, 999);
  EXPECT_TRUE(tk::to_int(interp->call({"winfo", "viewable", last->strike.path()})));
  const int top = tk::to_int(interp->call({"winfo", "rooty", t.grid->canvas_path()}));
  const int y = tk::to_int(interp->call({"winfo", "rooty", last->strike.path()}));
  EXPECT_GE(y, top);
  EXPECT_LT(y, top + tk::to_int(interp->call({"winfo", "height", t.grid->canvas_path()})));
  click_button(std::string(last->strike.path()));
  pump();
  EXPECT_FALSE(t.sources[0].pages_to_keep.count(999));
  EXPECT_EQ(t.sources[0].pages_to_keep.size(), 998u);
}

// A long source opens with the sizes of its first pages only; its other cards are laid out
// like them until the rest are read, in steps. Then the grid takes their true sizes, and the
// row under the view's top stays where it is on the screen all the while.
TEST_F(ModifyTest, ALongSourcesLateSizesMoveNoCardInView) {
  const quorel::PageSize late[] = {{400, 300}, {612, 1000}, {300, 300}};
  std::vector<testpdf::Page> list;
  for (int i = 0; i < 800; ++i) {
    const quorel::PageSize s = i < 100 ? quorel::PageSize{612, 792} : late[i % 3];
    list.push_back(testpdf::text_page({"L" + std::to_string(i + 1)}, s.width, s.height));
  }
  testpdf::write_file(dir / "mixed.pdf", testpdf::build_pdf(list));
  add({(dir / "mixed.pdf").string()});
  ModifyTab& t = tab();
  ASSERT_TRUE(t.grid->reading_sizes());
  const auto region_height = [&] {
    return tk::to_double(interp->call_list({t.grid->canvas_path(), "cget", "-scrollregion"}).at(3));
  };
  const double before = region_height();
  t.grid->bring_into_view(0, 400);
  // The distance of page 400's card below the view's top.
  const auto offset = [&] {
    for (const auto& c : cards())
      if (c.page_idx == 400)
        return tk::to_double(interp->call_list({t.grid->canvas_path(), "coords", c.item}).at(1)) -
               tk::to_double(interp->call({t.grid->canvas_path(), "canvasy", 0}));
    ADD_FAILURE() << "page 400 has no card";
    return 0.0;
  };
  const double shown = offset();
  double moved = 0;
  ASSERT_TRUE(run_until(*interp, [&] {
    moved = std::max(moved, std::abs(offset() - shown));
    return !t.grid->reading_sizes();
  }));
  EXPECT_EQ(moved, 0);
  // Each card row of the late pages took the height of its tallest thumbnail.
  const auto height_of = [&](int page) {
    return pdf::rendered_extent(page < 100 ? 792 : late[page % 3].height, THUMB_SCALE);
  };
  double grown = 0;
  const int columns = t.grid->columns();
  for (int k = 0; k < 800; k += columns) {
    int tallest = 0;
    for (int j = k; j < std::min(800, k + columns); ++j) tallest = std::max(tallest, height_of(j));
    grown += tallest - pdf::rendered_extent(792, THUMB_SCALE);
  }
  EXPECT_EQ(region_height() - before, grown);
  settle_grid();
  for (const auto& c : cards()) {
    if (c.page_idx != 400) continue;
    ASSERT_FALSE(c.pending);
    const std::string image = option(c.image, "-image");
    EXPECT_EQ(tk::to_int(interp->call({"image", "height", image})), height_of(400));
  }
}

// For looking at the tab: QUOREL_SCREENSHOT=/path/shot.png.
TEST_F(ModifyTest, Screenshot) {
  const char* out = std::getenv("QUOREL_SCREENSHOT");
  if (!out) GTEST_SKIP() << "set QUOREL_SCREENSHOT to a PNG path";
  add({pdf_file("rapport annuel.pdf", "R", 7), pdf_file("annexe.pdf", "X", 3)});
  tab()._remove_page(0, 1);
  pump(10);
  EXPECT_TRUE(screenshot(out));
}

}  // namespace
}  // namespace gui_test
