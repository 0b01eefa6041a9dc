// The page view's hot path: one rebuild of a document whose pages are all cached (a drag
// rebuilds at every pointer motion), and one page rendered into the page image cache next to
// MuPDF's bare rendering of the same page.
//
// Needs a display: uses DISPLAY, or starts a private Xvfb when it is unset. Runs the real
// editor window with a temporary HOME and scripted dialogs.
//   ./build/quorel_bench --benchmark_filter='View|PageIntoCache|PageBare'

#include <benchmark/benchmark.h>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "gui/app/editor.h"
#include "gui/tk/interp.h"
#include "pdf/render.h"
#include "private_display.h"
#include "support/pdf_builder.h"
#include "support/scripted_dialogs.h"

namespace {

// The editor window, built once for the whole run.
struct Editor {
  bench::PrivateDisplay& display = bench::private_display();
  testpdf::TempDir home;
  std::unique_ptr<tk::Interp> interp;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<PDFEditorV10> app;

  Editor() {
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("LOCALAPPDATA");
    tk::init_process(nullptr);
    interp = std::make_unique<tk::Interp>();
    app = std::make_unique<PDFEditorV10>(*interp, dialogs);
    interp->update();
  }
  ~Editor() {
    app.reset();
    interp.reset();
  }

  // Opens `path` and waits until every page is drawn (and so cached).
  void open(const std::filesystem::path& path) {
    // The objects of the last benchmark are no unsaved work to ask about.
    app->editing.set_annotations({});
    app->_mark_saved_state();
    dialogs.open_file_answers.push_back(path.string());
    app->open_pdf_edit();
    while (app->page_view->rendering()) interp->do_one_event(true);
    interp->update();
  }
};

Editor& editor() {
  static Editor e;
  return e;
}

// A document of `pages` text pages, written once per size.
std::filesystem::path text_document(int pages) {
  const auto path = editor().home / ("doc" + std::to_string(pages) + ".pdf");
  if (!std::filesystem::exists(path)) {
    std::vector<testpdf::Page> specs;
    for (int i = 0; i < pages; ++i) {
      std::vector<std::string> lines;
      for (int l = 0; l < 30; ++l)
        lines.push_back("Line " + std::to_string(l) + " of page " + std::to_string(i + 1) +
                        ": the quick brown fox jumps over the lazy dog");
      specs.push_back(testpdf::text_page(lines));
    }
    testpdf::write_file(path, testpdf::build_pdf(specs));
  }
  return path;
}

// Twenty objects on each page: texts, every shape, censure boxes and pictures.
quorel::AnnotationList objects(int pages, const std::string& picture) {
  quorel::AnnotationList list;
  for (int p = 0; p < pages; ++p) {
    for (int i = 0; i < 20; ++i) {
      const double x = 40 + (i % 4) * 130;
      const double y = 60 + (i / 4) * 140;
      switch (i % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
          list.push_back(quorel::create_text_annotation(p, x, y));
          break;
        case 4:
          list.push_back(quorel::create_shape_annotation(p, "rectangle", x, y,
                                                         [](auto& r) { r.rotation = 30; }));
          break;
        case 5:
          list.push_back(quorel::create_shape_annotation(p, "circle", x, y));
          break;
        case 6:
          list.push_back(quorel::create_shape_annotation(p, "triangle", x, y));
          break;
        case 7:
          list.push_back(quorel::create_shape_annotation(p, "line", x, y));
          break;
        case 8:
          list.push_back(quorel::create_censure_annotation(p, x, y));
          break;
        default:
          list.push_back(quorel::create_image_annotation(p, x, y, picture, 120, 80));
          break;
      }
    }
  }
  return list;
}

void prepare(int pages) {
  Editor& e = editor();
  const auto picture = e.home / "picture.png";
  if (!std::filesystem::exists(picture)) {
    std::string img = e.interp->call({"image", "create", "photo", "-width", 640, "-height", 480});
    e.interp->call({img, "put", "#7B1FA2", "-to", 0, 0, 640, 480});
    e.interp->call({img, "write", tk::Arg::path(picture.string()), "-format", "png"});
    e.interp->call({"image", "delete", img});
  }
  e.open(text_document(pages));
  e.app->editing.set_annotations(objects(pages, picture.string()));
  e.app->update_view();
  e.interp->update();
}

// One rebuild of the whole view from cached pages, as at every motion of a drag.
void BM_UpdateViewCached(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  prepare(pages);
  Editor& e = editor();
  for (auto _ : state) e.app->update_view();
  if (e.app->page_view->loading()) state.SkipWithError("the rebuild showed the loading panel");
  if (e.app->session.total_pages != pages) state.SkipWithError("the document did not open");
  state.counters["items"] = static_cast<double>(e.app->canvas.ops().find_all().size());
  state.counters["objects"] = static_cast<double>(e.app->annotations().size());
}

// The same with the event loop turning between rebuilds, as in a real drag: Tk redraws the
// canvas and runs its idle work (the photos' display copies must survive it).
void BM_UpdateViewCachedAndRedraw(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  prepare(pages);
  Editor& e = editor();
  for (auto _ : state) {
    e.app->update_view();
    e.interp->update();
  }
}

// One pointer motion of a drag (an object of page 0 moved by a pixel), with the redraw that
// follows it: what a drag costs at every motion. Argument 0: the big real document (the R
// reference manual, as for the big-document tour) with one object; otherwise a built document
// of that many pages with twenty objects on each.
void BM_DragMotion(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  Editor& e = editor();
  if (pages == 0) {
    const std::filesystem::path manual = "/usr/share/R/doc/manual/fullrefman.pdf";
    if (!std::filesystem::exists(manual)) {
      state.SkipWithError("install r-doc-pdf");
      return;
    }
    e.open(manual);
    e.app->editing.set_annotations({quorel::create_shape_annotation(0, "rectangle", 100, 100)});
    e.app->update_view();
    e.interp->update();
  } else {
    prepare(pages);
  }
  PDFEditorV10& a = *e.app;
  state.counters["pages"] = a.session.total_pages;
  if (pages != 0 && a.session.total_pages != pages)
    state.SkipWithError("the document did not open");
  const quorel::Annotation& target = a.annotations().front();
  const quorel::PagePos pos = a.page_positions().at(0);
  tk::Canvas c = a.canvas.ops();
  const int x = static_cast<int>(pos.x + target.x * a.state.zoom_level - c.canvasx(0)) + 3;
  const int y = static_cast<int>(pos.y + target.y * a.state.zoom_level - c.canvasy(0)) + 3;
  tk::Event ev;
  ev.widget = a.canvas.path();
  ev.x = x;
  ev.y = y;
  ev.button = 1;
  a.on_mouse_down(ev);
  if (!a.drag_data().item) state.SkipWithError("the press did not catch the object");
  int dx = 0;
  for (auto _ : state) {
    dx = (dx + 1) % 40;
    ev.x = x + dx;
    ev.state = 0x100;
    a.on_mouse_drag(ev);
    e.interp->update();
  }
  a.on_mouse_up(ev);
  e.interp->update();
  state.counters["items"] = static_cast<double>(c.find_all().size());
}

// The benchmark's real document (as in render_bench), or 20 built text pages.
std::filesystem::path render_document() {
  for (const char* p : {"/usr/share/doc/libtasn1-doc/libtasn1.pdf",
                        "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"}) {
    if (std::filesystem::exists(p)) return p;
  }
  return text_document(20);
}

// One page rendered into the page image cache: MuPDF's pixmap put into a Tk photo.
void BM_RenderPageIntoCache(benchmark::State& state) {
  Editor& e = editor();
  static bool opened = false;
  if (!opened) {
    e.open(render_document());
    opened = true;
  }
  e.app->state.zoom_level = 1.0;
  const int pages = std::min(e.app->session.total_pages, 20);
  int page = 0;
  for (auto _ : state) {
    state.PauseTiming();
    e.app->page_view->cache().clear();
    state.ResumeTiming();
    benchmark::DoNotOptimize(e.app->_get_cached_page_image(page));
    page = (page + 1) % pages;
  }
}

// MuPDF alone on the same pages: load the page, render it, drop both.
void BM_RenderPageBare(benchmark::State& state) {
  Editor& e = editor();
  const pdf::Document doc = pdf::Document::open_file(render_document());
  fz_context* c = pdf::ctx();
  const int pages = std::min(doc.page_count(), 20);
  int page = 0;
  for (auto _ : state) {
    fz_page* p = fz_load_page(c, &doc.raw()->super, page);
    fz_pixmap* pix = fz_new_pixmap_from_page(c, p, fz_scale(1, 1), fz_device_rgb(c), 0);
    benchmark::DoNotOptimize(pix->samples);
    fz_drop_pixmap(c, pix);
    fz_drop_page(c, p);
    page = (page + 1) % pages;
  }
  (void)e;
}

// The Tk side of filling the cache: a rendered page put into a new photo (/0), and made
// displayable as well (/1), which is what showing it on the canvas costs the first time.
void BM_PhotoFromPixmap(benchmark::State& state) {
  Editor& e = editor();
  const pdf::Document doc = pdf::Document::open_file(render_document());
  const pdf::Pixmap pix = pdf::render_page(doc, 0, 1.0);
  for (auto _ : state) {
    tk::Photo photo(*e.interp, pix.samples(), pix.width(), pix.height(), pix.stride());
    if (state.range(0)) photo.keep_displayable();
  }
}

BENCHMARK(BM_UpdateViewCached)
    ->Arg(6)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Arg(2415)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateViewCachedAndRedraw)
    ->Arg(6)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Arg(2415)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragMotion)->Arg(6)->Arg(9)->Arg(2415)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPageIntoCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPageBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoFromPixmap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
