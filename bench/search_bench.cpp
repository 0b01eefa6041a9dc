// The search bar on the R reference manual (r-doc-pdf, 2415 pages): a common word typed into
// the real window, timed from the query to the first hit shown and to the last page searched,
// next to `mutool draw -F txt` extracting the text of the same pages (process start included);
// the reading of its outline; and the window's answer meanwhile: a probe timer due every 5 ms
// records how late it fires, the longest lateness being the longest stall of the event loop during
// the search.
//
// Needs a display: uses DISPLAY, or starts a private Xvfb when it is unset. Skips when
// r-doc-pdf is not installed (or QUOREL_BIG_PDF names another file).
//   ./build/quorel_bench --benchmark_filter=SearchBigDocument

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/app/editor.h"
#include "gui/tk/interp.h"
#include "pdf/outline.h"
#include "private_display.h"
#include "support/pdf_builder.h"
#include "support/scripted_dialogs.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path manual() {
  if (const char* named = std::getenv("QUOREL_BIG_PDF"); named && *named) return named;
  for (const char* p :
       {"/usr/share/doc/r-doc-pdf/manual/refman.pdf", "/usr/share/R/doc/manual/refman.pdf"}) {
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;
  }
  return {};
}

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void BM_SearchBigDocument(benchmark::State& state) {
  const fs::path path = manual();
  if (path.empty()) {
    state.SkipWithError("no big PDF: install r-doc-pdf or set QUOREL_BIG_PDF");
    return;
  }
  bench::PrivateDisplay& display = bench::private_display();
  (void)display;
  testpdf::TempDir home;
  setenv("HOME", home.path().c_str(), 1);
  unsetenv("LOCALAPPDATA");
  tk::init_process("quorel_bench");
  auto interp = std::make_unique<tk::Interp>();
  platform::ScriptedDialogs dialogs;
  auto app = std::make_unique<PDFEditorV10>(*interp, dialogs);
  interp->update();
  dialogs.open_file_answers.push_back(path.string());
  app->open_pdf_edit();
  if (!app->session.doc) {
    state.SkipWithError("the editor could not open the file");
    return;
  }
  while (app->page_view->rendering()) interp->do_one_event(true);
  interp->update();
  app->open_search();
  app::DocumentSearch& search = *app->search;

  const std::string word = "function";
  double first_ms = 0, end_ms = 0, stall_ms = 0, wall_ms = 0;
  size_t hits = 0;
  for (auto _ : state) {
    // The probe: due every 5 ms, it notes how late it runs.
    constexpr int kProbeMs = 5;
    Clock::time_point due = Clock::now() + std::chrono::milliseconds(kProbeMs);
    Clock::duration worst{};
    bool probing = true;
    std::function<void()> probe = [&] {
      const Clock::time_point now = Clock::now();
      worst = std::max(worst, now - due);
      due = now + std::chrono::milliseconds(kProbeMs);
      if (probing) interp->after(kProbeMs, probe);
    };
    interp->after(kProbeMs, probe);
    const Clock::time_point t0 = Clock::now();
    search.set_query(word);
    while (search.searching()) interp->do_one_event(true);
    wall_ms = ms(Clock::now() - t0);
    probing = false;
    interp->update();
    first_ms = search.time_to_first_hit() ? ms(*search.time_to_first_hit()) : -1;
    end_ms = search.time_to_end() ? ms(*search.time_to_end()) : -1;
    stall_ms = ms(worst);
    hits = search.hits().size();
    state.SetIterationTime(wall_ms / 1000.0);
  }

  // The same pages' text by MuPDF's own tool.
  const Clock::time_point m0 = Clock::now();
  const testsupport::ProcessResult mutool =
      testsupport::run_process({QUOREL_MUTOOL_PATH, "draw", "-F", "txt", "-o",
                                (home.path() / "all.txt").string(), path.string()});
  const double mutool_ms = ms(Clock::now() - m0);
  if (mutool.status != 0) state.SkipWithError(("mutool failed: " + mutool.err).c_str());

  // The outline the "Signets" section lists, read as an open reads it.
  const Clock::time_point o0 = Clock::now();
  const size_t outline_entries = pdf::read_outline(*app->session.doc).size();
  state.counters["outline_ms"] = ms(Clock::now() - o0);
  state.counters["outline_entries"] = static_cast<double>(outline_entries);

  state.counters["pages"] = app->session.total_pages;
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["first_hit_ms"] = first_ms;
  state.counters["last_page_ms"] = end_ms;
  state.counters["longest_stall_ms"] = stall_ms;
  state.counters["mutool_txt_ms"] = mutool_ms;
  app.reset();
  interp.reset();
}

BENCHMARK(BM_SearchBigDocument)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
