// A big real document in the editor: the R reference manual (r-doc-pdf, about 2400 pages)
// opened in the real window, timed from the open command to the first batch drawn and shown,
// and to the last batch drawn; the process's peak memory after the whole view is drawn; and a
// save with one text object to a temporary file.
//
// Needs a display: uses DISPLAY, or starts a private Xvfb when it is unset. Skips when
// r-doc-pdf is not installed (or QUOREL_BIG_PDF names another file). The peak memory is the
// process's, reset just before the editor is built: run this benchmark on its own.
//   ./build/quorel_bench --benchmark_filter=BigDocument

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/app/editor.h"
#include "gui/tk/interp.h"
#include "model/constants.h"
#include "pdf/render.h"
#include "private_display.h"
#include "support/pdf_builder.h"
#include "support/scripted_dialogs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path big_document() {
  if (const char* named = std::getenv("QUOREL_BIG_PDF"); named && *named) return named;
  for (const char* p :
       {"/usr/share/R/doc/manual/fullrefman.pdf", "/usr/share/R/doc/manual/refman.pdf"}) {
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;
  }
  return {};
}

// A field of /proc/<pid>/status in MiB ("VmHWM", "VmRSS"); 0 when it cannot be read.
double status_mib(const std::string& pid, const std::string& field) {
  std::ifstream in("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0)
      return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
  }
  return 0;
}

// Forgets the process's peak so far (Linux 4.0 and later): VmHWM restarts from VmRSS.
void reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The editor window, built for one run and torn down after it (its page cache is large).
struct BigEditor {
  bench::PrivateDisplay& display = bench::private_display();
  testpdf::TempDir home;
  std::unique_ptr<tk::Interp> interp;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<PDFEditorV10> app;

  BigEditor() {
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("LOCALAPPDATA");
    tk::init_process("quorel_bench");
    interp = std::make_unique<tk::Interp>();
    app = std::make_unique<PDFEditorV10>(*interp, dialogs);
    interp->update();
  }
  ~BigEditor() {
    app.reset();
    interp.reset();
  }
};

// The open command to the first page on screen, and to the whole view drawn. One iteration:
// a second open of the same file would find nothing cached anyway, but the memory would not
// come back down between runs.
void BM_BigDocumentOpen(benchmark::State& state) {
  const fs::path path = big_document();
  if (path.empty()) {
    state.SkipWithError("no big PDF: install r-doc-pdf or set QUOREL_BIG_PDF");
    return;
  }
  reset_peak();
  BigEditor e;
  const double rss_before = status_mib("self", "VmRSS");
  double first_ms = 0, open_call_ms = 0, all_ms = 0, save_ms = 0;
  int batches = 0;
  for (auto _ : state) {
    e.dialogs.open_file_answers.push_back(path.string());
    const Clock::time_point t0 = Clock::now();
    e.app->open_pdf_edit();
    open_call_ms = ms_since(t0);
    if (!e.app->session.doc) {
      state.SkipWithError("the editor could not open the file");
      return;
    }
    // The first screen is drawn once the first pass is over; the idle redraw shows it.
    while (e.app->page_view->loading()) e.interp->do_one_event(true);
    e.interp->update();
    first_ms = ms_since(t0);
    // Then the margin around the view, within the cache's budget.
    while (e.app->page_view->rendering()) {
      e.interp->do_one_event(true);
      ++batches;
    }
    e.interp->update();
    all_ms = ms_since(t0);
    state.SetIterationTime(all_ms / 1000.0);
  }

  const double peak_view = status_mib("self", "VmHWM");

  // One text object, then a save to a temporary file (burn and atomic write of every page).
  e.app->editing.set_annotations({quorel::create_text_annotation(
      0, 100, 100, [](quorel::Annotation& r) { r.text = "Big document"; })});
  e.app->_set_document_modified(true);
  const fs::path out = e.home / "saved.pdf";
  e.dialogs.save_file_answers.push_back(out.string());
  const Clock::time_point s0 = Clock::now();
  const bool saved = e.app->save_pdf_edit(true);
  save_ms = ms_since(s0);
  if (!saved) state.SkipWithError("the save failed");

  state.counters["pages"] = e.app->session.total_pages;
  state.counters["batches"] = batches + 1;
  state.counters["open_call_ms"] = open_call_ms;
  state.counters["first_page_ms"] = first_ms;
  state.counters["all_batches_ms"] = all_ms;
  state.counters["save_ms"] = save_ms;
  state.counters["saved_MiB"] = saved ? static_cast<double>(fs::file_size(out)) / 1048576.0 : 0;
  state.counters["rss_start_MiB"] = rss_before;
  state.counters["peak_view_MiB"] = peak_view;
  state.counters["peak_after_save_MiB"] = status_mib("self", "VmHWM");
  // The photos' display copies live in the X server: its peak too, when it is ours.
  if (e.display.pid > 0)
    state.counters["xvfb_peak_MiB"] = status_mib(std::to_string(e.display.pid), "VmHWM");
}

BENCHMARK(BM_BigDocumentOpen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Turns the event loop until `done` holds (or 60 s pass).
template <typename Done>
void run_until(tk::Interp& interp, Done done) {
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
  while (!done() && Clock::now() < limit) interp.do_one_event(true);
}

// MuPDF's own rendering of `pages` at `zoom` (through the thin wrapper, nothing else).
double bare_render_ms(const fs::path& path, const std::vector<int>& pages, double zoom) {
  const pdf::Document doc = pdf::Document::open_file(path);
  const Clock::time_point t0 = Clock::now();
  for (int p : pages) benchmark::DoNotOptimize(pdf::render_page(doc, p, zoom).samples());
  return ms_since(t0);
}

// A tour of the big document, measured in one run: the first screen after the open, a jump to
// the middle, one zoom step there, then from the top to the end in 20 scroll steps and three
// zoom steps in. Reports the times next to MuPDF's bare rendering of the same pages, the
// peaks of the editor and of the X server, and the renders against the pages placed.
void BM_BigDocumentTour(benchmark::State& state) {
  const fs::path path = big_document();
  if (path.empty()) {
    state.SkipWithError("no big PDF: install r-doc-pdf or set QUOREL_BIG_PDF");
    return;
  }
  reset_peak();
  BigEditor e;
  PDFEditorV10& a = *e.app;
  tk::Interp& ip = *e.interp;
  const std::string xvfb = std::to_string(e.display.pid);
  const double x_start = e.display.pid > 0 ? status_mib(xvfb, "VmRSS") : 0;
  // Every (page, zoom) placed on the canvas, to compare with the renders.
  std::set<std::pair<int, double>> placed;
  auto note_placed = [&] {
    for (int p : a.page_view->placed_pages()) placed.insert({p, a.state.zoom_level});
  };
  auto sharp = [&] {
    for (int p : a.page_view->pages_in_view())
      if (!a.shown_page_image(p) &&
          !a.page_view->cache().failed(*a.session.doc, p, a.state.zoom_level))
        return false;
    return true;
  };
  auto settle = [&] {
    run_until(ip, [&] { return !a.page_view->rendering(); });
    ip.update();
    note_placed();
  };
  double first_ms = 0, first_bare = 0, jump_ms = 0, zoom_ms = 0, zoom_bare = 0, open_call_ms = 0;
  for (auto _ : state) {
    e.dialogs.open_file_answers.push_back(path.string());
    Clock::time_point t0 = Clock::now();
    a.open_pdf_edit();
    open_call_ms = ms_since(t0);
    run_until(ip, [&] { return !a.page_view->loading(); });
    ip.update();
    first_ms = ms_since(t0);
    first_bare = bare_render_ms(path, a.page_view->pages_in_view(), a.state.zoom_level);
    settle();

    t0 = Clock::now();
    a.canvas.ops().yview({"moveto", 0.5});
    run_until(ip, [&] {
      ip.update_idletasks();
      return sharp();
    });
    ip.update();
    jump_ms = ms_since(t0);
    settle();

    t0 = Clock::now();
    a.change_zoom(quorel::ZOOM_STEP_BUTTON);
    run_until(ip, [&] { return sharp(); });
    ip.update();
    zoom_ms = ms_since(t0);
    zoom_bare = bare_render_ms(path, a.page_view->pages_in_view(), a.state.zoom_level);
    settle();

    a.change_zoom(-quorel::ZOOM_STEP_BUTTON);
    a.canvas.ops().yview({"moveto", 0});
    settle();
    for (int step = 1; step <= 20; ++step) {
      a.canvas.ops().yview({"moveto", step / 20.0});
      ip.update_idletasks();
      settle();
    }
    for (int step = 0; step < 3; ++step) {
      a.change_zoom(quorel::ZOOM_STEP_BUTTON);
      settle();
    }
    state.SetIterationTime(first_ms / 1000.0);
  }
  state.counters["pages"] = a.session.total_pages;
  state.counters["first_screen_ms"] = first_ms;
  state.counters["open_call_ms"] = open_call_ms;
  state.counters["first_screen_bare_ms"] = first_bare;
  state.counters["first_ratio"] = first_ms / (1.5 * first_bare + 100);
  state.counters["jump_middle_ms"] = jump_ms;
  state.counters["zoom_middle_ms"] = zoom_ms;
  state.counters["zoom_middle_bare_ms"] = zoom_bare;
  state.counters["zoom_ratio"] = zoom_ms / (1.5 * zoom_bare + 100);
  state.counters["renders"] = static_cast<double>(a.page_view->cache().renders());
  state.counters["pages_placed"] = static_cast<double>(placed.size());
  state.counters["cache_MiB"] = a.page_view->cache().pixels() * 4 / 1048576.0;
  state.counters["peak_MiB"] = status_mib("self", "VmHWM");
  if (e.display.pid > 0)
    state.counters["xvfb_peak_above_start_MiB"] = status_mib(xvfb, "VmHWM") - x_start;
}

BENCHMARK(BM_BigDocumentTour)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
