// Page rendering, words, picture scaling and page copying, on a real PDF from a Debian
// documentation package when one is installed (or the file named by QUOREL_BENCH_PDF),
// otherwise on a 20-page text document built here.

#include <benchmark/benchmark.h>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstdlib>
#include <filesystem>

#include "pdf/image_file.h"
#include "pdf/ops/copy_pages.h"
#include "pdf/ops/page_words.h"
#include "pdf/render.h"
#include "support/pdf_builder.h"

namespace {

std::shared_ptr<const pdf::Bytes> bench_pdf() {
  static std::shared_ptr<const pdf::Bytes> bytes = [] {
    std::vector<std::filesystem::path> candidates = {
        "/usr/share/doc/libtasn1-doc/libtasn1.pdf",
        "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"};
    if (const char* env = std::getenv("QUOREL_BENCH_PDF"))
      candidates.insert(candidates.begin(), env);
    for (const auto& path : candidates) {
      std::error_code ec;
      if (std::filesystem::is_regular_file(path, ec)) {
        std::fprintf(stderr, "benchmark document: %s\n", path.c_str());
        return std::make_shared<const pdf::Bytes>(pdf::read_file(path));
      }
    }
    std::fprintf(stderr, "benchmark document: 20 built text pages\n");
    std::vector<testpdf::Page> pages;
    for (int i = 0; i < 20; ++i) {
      std::vector<std::string> lines;
      for (int l = 0; l < 30; ++l)
        lines.push_back("Line " + std::to_string(l) + " of page " + std::to_string(i + 1) +
                        ": the quick brown fox jumps over the lazy dog");
      pages.push_back(testpdf::text_page(lines));
    }
    return std::make_shared<const pdf::Bytes>(testpdf::build_pdf(pages));
  }();
  return bytes;
}

const pdf::Document& bench_doc() {
  static pdf::Document doc = pdf::Document::open_bytes(bench_pdf());
  return doc;
}

int pages_used() {
  return std::min(bench_doc().page_count(), 20);
}

// Zoom given as a percentage in the benchmark's argument.
void BM_RenderPage(benchmark::State& state) {
  const pdf::Document& doc = bench_doc();
  double zoom = state.range(0) / 100.0;
  int page = 0;
  for (auto _ : state) {
    pdf::Pixmap pix = pdf::render_page(doc, page, zoom);
    benchmark::DoNotOptimize(pix.samples());
    page = (page + 1) % pages_used();
  }
}

// MuPDF's own path for the same work: load the page, render it, drop both.
void BM_RenderPageBareMuPDF(benchmark::State& state) {
  const pdf::Document& doc = bench_doc();
  fz_context* c = pdf::ctx();
  float zoom = static_cast<float>(state.range(0) / 100.0);
  int page = 0;
  for (auto _ : state) {
    fz_page* p = fz_load_page(c, &doc.raw()->super, page);
    fz_pixmap* pix = fz_new_pixmap_from_page(c, p, fz_scale(zoom, zoom), fz_device_rgb(c), 0);
    benchmark::DoNotOptimize(pix->samples);
    fz_drop_pixmap(c, pix);
    fz_drop_page(c, p);
    page = (page + 1) % pages_used();
  }
}

void BM_PageWords(benchmark::State& state) {
  const pdf::Document& doc = bench_doc();
  int page = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quorel::get_page_words(doc, page));
    page = (page + 1) % pages_used();
  }
}

// The word layer's cut of adjacent lines over the words of the densest page (read before).
void BM_TrimAdjacentLines(benchmark::State& state) {
  std::vector<quorel::Word> words;
  for (int p = 0; p < pages_used(); ++p) {
    std::vector<quorel::Word> page = quorel::get_page_words(bench_doc(), p);
    if (page.size() > words.size()) words = std::move(page);
  }
  for (auto _ : state) {
    std::vector<quorel::Word> copy = words;
    quorel::trim_adjacent_lines(copy);
    benchmark::DoNotOptimize(copy.data());
  }
  state.counters["words"] = static_cast<double>(words.size());
}

void BM_PageSizes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bench_doc().page_sizes());
  state.counters["pages"] = bench_doc().page_count();
}

// A photo-sized picture scaled for the canvas (source width as the argument, 4:3).
void BM_ScalePicture(benchmark::State& state) {
  pdf::RgbImage img;
  img.width = static_cast<int>(state.range(0));
  img.height = img.width * 3 / 4;
  img.pixels.resize(static_cast<size_t>(img.width) * img.height * 3);
  for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = static_cast<unsigned char>(i * 31);
  for (auto _ : state) benchmark::DoNotOptimize(pdf::scale_image(img, 400, 300));
}

// Every page of the document copied into a new one (the hand-over and the merge).
void BM_CopyAllPages(benchmark::State& state) {
  quorel::PageSource source{{}, bench_pdf(), {}};
  for (int i = 0; i < bench_doc().page_count(); ++i) source.pages_to_keep.insert(i);
  for (auto _ : state) benchmark::DoNotOptimize(quorel::copy_pages_to_new_document({source}));
  state.counters["pages"] = bench_doc().page_count();
}

BENCHMARK(BM_RenderPage)->Arg(28)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPageBareMuPDF)->Arg(28)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrimAdjacentLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalePicture)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAllPages)->Unit(benchmark::kMillisecond);

}  // namespace
