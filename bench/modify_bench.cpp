// The Modify tab: showing a 300-page source the first time, rebuilding the grid after one page
// is struck, and merging three real PDFs next to mutool and qpdf doing the same.
//
// Needs a display (the grid is real Tk widgets): uses DISPLAY, or starts a private Xvfb when it
// is unset. The 300-page source is the first 300 pages of the R reference manual when r-doc-pdf
// is installed, otherwise 300 built text pages. The merge uses three R manuals (r-doc-pdf), or
// the files named by QUOREL_MERGE_PDFS (colon-separated).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "gui/app/merge.h"
#include "gui/tk/interp.h"
#include "gui/ui/frame.h"
#include "gui/ui/window.h"
#include "pdf/ops/copy_pages.h"
#include "private_display.h"
#include "support/pdf_builder.h"
#include "support/scripted_dialogs.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;

const fs::path kManuals = "/usr/share/R/doc/manual";

// The benchmark's files, removed at exit.
const testpdf::TempDir& bench_dir() {
  static testpdf::TempDir dir;
  return dir;
}

// The tab in a window of its own, built once for the whole run (and never torn down: the
// process ends with it).
struct Bench {
  bench::PrivateDisplay& display = bench::private_display();
  const testpdf::TempDir& dir = bench_dir();
  std::unique_ptr<tk::Interp> interp;
  ui::Window root;
  ui::Frame frame;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<ModifyTab> tab;
  std::string error;
};

Bench* bench() {
  static Bench* b = [] {
    auto* b = new Bench;
    try {
      tk::init_process("quorel_bench");
      b->interp = std::make_unique<tk::Interp>();
      b->root = ui::Window(*b->interp);
      b->root.set_geometry(1300, 850);
      b->frame = ui::Frame(b->root, {});
      b->frame.pack({"-fill", "both", "-expand", "1"});
      b->tab = std::make_unique<ModifyTab>(
          b->frame, [] { return quorel::get_translations("fr"); }, b->dialogs,
          [] { return bench_dir().path().string(); });
      b->interp->update();
    } catch (const std::exception& e) {
      b->error = e.what();
    }
    return b;
  }();
  return b;
}

// A 300-page PDF file: real pages when the R manual is there.
std::string long_source() {
  static std::string path = [] {
    const fs::path out = bench()->dir / "long.pdf";
    const fs::path refman = kManuals / "fullrefman.pdf";
    std::error_code ec;
    if (fs::is_regular_file(refman, ec)) {
      quorel::PageSource src{refman, nullptr, {}};
      for (int i = 0; i < 300; ++i) src.pages_to_keep.insert(i);
      testpdf::write_file(out, quorel::copy_pages_to_new_document({src}));
      std::fprintf(stderr, "300-page source: the first 300 pages of %s\n", refman.c_str());
    } else {
      std::vector<testpdf::Page> pages;
      for (int i = 0; i < 300; ++i) {
        std::vector<std::string> lines;
        for (int l = 0; l < 30; ++l)
          lines.push_back("Line " + std::to_string(l) + " of page " + std::to_string(i + 1));
        pages.push_back(testpdf::text_page(lines));
      }
      testpdf::write_file(out, testpdf::build_pdf(pages));
      std::fprintf(stderr, "300-page source: built text pages\n");
    }
    return out.string();
  }();
  return path;
}

bool ready(benchmark::State& state) {
  if (!bench()->error.empty()) {
    state.SkipWithError(("no Tk: " + bench()->error).c_str());
    return false;
  }
  return true;
}

void show_long_source(ModifyTab& tab) {
  tab._clear();
  bench()->dialogs.open_files_answers.push_back({long_source()});
  tab._add_files();
}

// Adding the 300-page source to an empty tab: every thumbnail rendered, 1200 widgets made.
// This is also what every rebuild cost when nothing was kept between rebuilds.
void BM_FirstDisplay300(benchmark::State& state) {
  if (!ready(state)) return;
  ModifyTab& tab = *bench()->tab;
  for (auto _ : state) {
    state.PauseTiming();
    tab._clear();  // empties the cache too
    bench()->interp->update();
    state.ResumeTiming();
    show_long_source(tab);
    bench()->interp->update();  // layout and drawing, as the user waits for them
  }
  state.counters["cards"] = static_cast<double>(tab.grid->cards().size());
}

// One page struck, then the rebuild: nothing rendered, the cards after the struck one
// reconfigured.
void BM_StrikeOnePage300(benchmark::State& state) {
  if (!ready(state)) return;
  ModifyTab& tab = *bench()->tab;
  show_long_source(tab);
  long renders = 0;
  for (auto _ : state) {
    // Struck page 150 comes back between rounds (rendered once more, outside the timing).
    state.PauseTiming();
    tab.sources[0].pages_to_keep.insert(150);
    tab._refresh_display();
    bench()->interp->update();
    const long before = tab.grid->cache().renders();
    state.ResumeTiming();
    tab._remove_page(0, 150);
    bench()->interp->update();
    renders += tab.grid->cache().renders() - before;
  }
  state.counters["cards"] = static_cast<double>(tab.grid->cards().size());
  state.counters["renders"] = static_cast<double>(renders);
}

// The three PDFs of the merge.
std::vector<std::string> merge_inputs() {
  std::vector<std::string> out;
  if (const char* env = std::getenv("QUOREL_MERGE_PDFS")) {
    std::stringstream list(env);
    for (std::string p; std::getline(list, p, ':');)
      if (!p.empty()) out.push_back(p);
    return out;
  }
  for (const char* name : {"R-exts.pdf", "R-intro.pdf", "R-admin.pdf"}) {
    std::error_code ec;
    if (fs::is_regular_file(kManuals / name, ec)) out.push_back((kManuals / name).string());
  }
  return out;
}

bool merge_ready(benchmark::State& state, const std::vector<std::string>& inputs) {
  if (inputs.size() < 2) {
    state.SkipWithError("no PDFs to merge: install r-doc-pdf or set QUOREL_MERGE_PDFS");
    return false;
  }
  return true;
}

void count_output(benchmark::State& state, const fs::path& out) {
  std::error_code ec;
  state.counters["KB"] = static_cast<double>(fs::file_size(out, ec)) / 1024.0;
  try {
    state.counters["pages"] = pdf::Document::open_file(out).page_count();
  } catch (const std::exception&) {
    state.counters["pages"] = -1;
  }
}

// The Merge button: every page of the three files, read, copied and written.
void BM_MergeThree(benchmark::State& state) {
  const auto inputs = merge_inputs();
  if (!ready(state) || !merge_ready(state, inputs)) return;
  ModifyTab& tab = *bench()->tab;
  tab._clear();
  bench()->dialogs.open_files_answers.push_back(inputs);
  tab._add_files();
  const fs::path out = bench()->dir / "merged.pdf";
  // The longest the window did not answer: the Merge button's handler, then the longest turn of
  // the event loop while the merge runs on its thread (the end's dialog is scripted).
  double longest_ms = 0;
  using Clock = std::chrono::steady_clock;
  auto ms_since = [](Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  };
  for (auto _ : state) {
    bench()->dialogs.save_file_answers.push_back(out.string());
    Clock::time_point turn = Clock::now();
    tab._run_merge();
    longest_ms = std::max(longest_ms, ms_since(turn));
    // The merge runs on its own thread; its end comes on the event loop.
    while (tab.merging()) {
      turn = Clock::now();
      const bool ran = bench()->interp->do_one_event(false);
      longest_ms = std::max(longest_ms, ms_since(turn));
      if (!ran) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  if (!bench()->dialogs.of_kind(platform::ScriptedDialogs::Kind::error).empty())
    state.SkipWithError("the merge failed");
  state.counters["longest_handler_ms"] = longest_ms;
  count_output(state, out);
}

bool run(const std::vector<std::string>& argv) {
  try {
    return testsupport::run_process(argv).status == 0;
  } catch (const std::exception&) {
    return false;
  }
}

// The same pages merged by the command-line tools (process start included).
void BM_MergeThreeMutool(benchmark::State& state) {
  const auto inputs = merge_inputs();
  if (!merge_ready(state, inputs)) return;
  const fs::path out = bench()->dir / "mutool.pdf";
  std::vector<std::string> argv{QUOREL_MUTOOL_PATH, "merge", "-o", out.string()};
  argv.insert(argv.end(), inputs.begin(), inputs.end());
  for (auto _ : state)
    if (!run(argv)) state.SkipWithError("mutool failed");
  count_output(state, out);
}

void BM_MergeThreeQpdf(benchmark::State& state) {
  const auto inputs = merge_inputs();
  if (!merge_ready(state, inputs)) return;
  const fs::path out = bench()->dir / "qpdf.pdf";
  std::vector<std::string> argv{"qpdf", "--empty", "--pages"};
  argv.insert(argv.end(), inputs.begin(), inputs.end());
  argv.insert(argv.end(), {"--", out.string()});
  for (auto _ : state)
    if (!run(argv)) state.SkipWithError("qpdf failed");
  count_output(state, out);
}

// The two big manuals (R reference manual, pgfmanual) added at once: the first screen of
// thumbnails, then every thumbnail the view and its margin want; the memory of the process;
// the last card brought into view and struck through its own button.
void BM_BigSources(benchmark::State& state) {
  if (!ready(state)) return;
  const fs::path refman = kManuals / "fullrefman.pdf";
  const fs::path pgf = "/usr/share/texlive/texmf-dist/doc/generic/pgf/pgfmanual.pdf";
  std::error_code ec;
  if (!fs::is_regular_file(refman, ec) || !fs::is_regular_file(pgf, ec)) {
    state.SkipWithError("install r-doc-pdf and texlive-pictures-doc");
    return;
  }
  ModifyTab& tab = *bench()->tab;
  tk::Interp& ip = *bench()->interp;
  double first_ms = 0, all_ms = 0, strike_ms = 0;
  bool struck = false;
  for (auto _ : state) {
    tab._clear();
    ip.update();
    bench()->dialogs.open_files_answers.push_back({refman.string(), pgf.string()});
    const auto t0 = std::chrono::steady_clock::now();
    tab._add_files();
    ip.update();  // the first screen, drawn
    first_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    while (tab.grid->rendering()) ip.do_one_event(true);
    ip.update();
    all_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // The last card of the second source.
    const int last = static_cast<int>(tab.sources[1].pages_to_keep.size()) - 1;
    const auto s0 = std::chrono::steady_clock::now();
    tab.grid->bring_into_view(1, last);
    ip.update();
    for (const auto& c : tab.grid->cards()) {
      if (c.src_idx == 1 && c.page_idx == last &&
          tk::to_int(ip.call({"winfo", "viewable", c.strike.path()}))) {
        const_cast<ui::Button&>(c.strike).invoke();  // the button the user would press
        struck = !tab.sources[1].pages_to_keep.count(last);
        break;
      }
    }
    ip.update();
    strike_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s0).count();
  }
  if (!struck) state.SkipWithError("the last card could not be struck");
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0)
      state.counters["peak_MiB"] = std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  state.counters["first_screen_ms"] = first_ms;
  state.counters["margin_done_ms"] = all_ms;
  state.counters["last_card_strike_ms"] = strike_ms;
  state.counters["cards"] = static_cast<double>(tab.grid->cards().size());
  state.counters["rows"] = tab.grid->rows();
  state.counters["renders"] = static_cast<double>(tab.grid->cache().renders());
  state.counters["thumbs_MiB"] = tab.grid->cache().pixels() * 4 / 1048576.0;
}

BENCHMARK(BM_FirstDisplay300)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BigSources)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StrikeOnePage300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeThree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeThreeMutool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeThreeQpdf)->Unit(benchmark::kMillisecond);

}  // namespace
