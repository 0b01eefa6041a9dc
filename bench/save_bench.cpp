// Saving into the PDF: burning records into a long document and writing it, and the cost of
// MuPDF's garbage levels against the number of objects (the threshold of pdf/write.h).
#include <benchmark/benchmark.h>
#include <mupdf/pdf.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/annotations.h"
#include "pdf/document.h"
#include "pdf/ops/burn.h"
#include "pdf/write.h"
#include "support/burn_fixtures.h"

namespace {

// A document of `pages` pages, each with its own text content, a small image and a form (four
// objects per page), as long reports and scanned documents are built.
pdf::Bytes long_document(int pages) {
  std::vector<std::string> objs;
  auto add = [&](const std::string& body) {
    objs.push_back(body);
    return static_cast<int>(objs.size());
  };
  auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
  using burn_test::stream;
  add("<< /Type /Catalog /Pages 2 0 R >>");
  add("");
  int font =
      add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");
  std::string kids;
  for (int p = 0; p < pages; ++p) {
    std::string text;
    for (int line = 0; line < 40; ++line)
      text += "BT /F1 12 Tf 72 " + std::to_string(740 - 16 * line) + " Td (Page " +
              std::to_string(p + 1) + " line " + std::to_string(line) +
              " of a long report with words) Tj ET\n";
    text += "q 50 0 0 50 500 50 cm /Im1 Do Q /Fm1 Do\n";
    std::string pixels(16 * 16, char(p % 251));
    int image =
        add(stream("/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace "
                   "/DeviceGray /BitsPerComponent 8",
                   pixels));
    int form =
        add(stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << "
                   "/F1 " +
                       ref(font) + " >> >>",
                   "BT /F1 8 Tf 72 30 Td (Footer of page " + std::to_string(p + 1) + ") Tj ET"));
    int contents = add(stream("", text));
    kids += ref(add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << "
                    "/F1 " +
                    ref(font) + " >> /XObject << /Im1 " + ref(image) + " /Fm1 " + ref(form) +
                    " >> >> /Contents " + ref(contents) + " >>")) +
            " ";
  }
  objs[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return burn_test::pdf_of_objects(objs, 1);
}

// A text on every page and a censure box on every tenth, as a numbered and censored document.
quorel::AnnotationList records_for(int pages) {
  quorel::AnnotationList list;
  for (int p = 0; p < pages; ++p) {
    quorel::Annotation t;
    t.id = "t" + std::to_string(p);
    t.type = "text";
    t.page = p;
    t.x = 500;
    t.y = 760;
    t.text = std::to_string(p + 1) + " / " + std::to_string(pages);
    t.font = "helv";
    t.fontsize = 10;
    t.color = "#000000";
    list.push_back(t);
    if (p % 10 == 0) {
      quorel::Annotation c = t;
      c.id = "c" + std::to_string(p);
      c.type = "shape";
      c.shape = "rectangle";
      c.x = 72;
      c.y = 60;
      c.width = 200;
      c.height = 14;
      c.filled = true;
      c.is_redaction = true;
      list.push_back(c);
    }
  }
  return list;
}

// Burn and write a whole document, with the garbage level the writer picks.
void BM_BurnAndSave(benchmark::State& state) {
  int pages = static_cast<int>(state.range(0));
  auto pristine = std::make_shared<const pdf::Bytes>(long_document(pages));
  auto records = records_for(pages);
  quorel::BurnReport report;
  for (auto _ : state) {
    auto out = quorel::burn_document(pristine, records, {}, &report);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["garbage_level"] = report.garbage_level;
}
BENCHMARK(BM_BurnAndSave)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

// MuPDF writing alone at one garbage level (what the writer's threshold is chosen from): args
// (pages, level). Four objects per page.
void BM_WriteGarbage(benchmark::State& state) {
  int pages = static_cast<int>(state.range(0));
  int level = static_cast<int>(state.range(1));
  auto pristine = std::make_shared<const pdf::Bytes>(long_document(pages));
  auto doc = pdf::Document::open_bytes(pristine);
  state.counters["objects"] = pdf::object_count(doc);
  for (auto _ : state) {
    fz_context* c = pdf::ctx();
    pdf_write_options opts = pdf_default_write_options;
    opts.do_garbage = level;
    opts.do_compress = 1;
    opts.do_use_objstms = 1;
    fz_buffer* buf = fz_new_buffer(c, 1 << 20);
    fz_output* out = fz_new_output_with_buffer(c, buf);
    pdf_write_document(c, doc.raw(), out, &opts);
    fz_close_output(c, out);
    fz_drop_output(c, out);
    benchmark::DoNotOptimize(buf->len);
    fz_drop_buffer(c, buf);
  }
}
BENCHMARK(BM_WriteGarbage)
    ->ArgsProduct({{250, 500, 1000, 2000, 4000}, {2, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The saved size against the input size, for a save with one Greek text on the first page of
// real manuals (r-doc-pdf, texlive-pictures-doc): what a non-Latin text adds through its
// embedded fallback font. Arg: the file's index below.
void BM_SaveOneGreekText(benchmark::State& state) {
  static const char* const files[] = {
      "/usr/share/R/doc/manual/R-exts.pdf",
      "/usr/share/R/doc/manual/refman.pdf",
      "/usr/share/doc/texlive-doc/latex/genealogytree/genealogytree.pdf",
      "/usr/share/doc/texlive-doc/latex/pgfplots/pgfplots.pdf",
  };
  const char* path = files[state.range(0)];
  state.SetLabel(path);
  std::shared_ptr<const pdf::Bytes> input;
  try {
    input = std::make_shared<const pdf::Bytes>(pdf::read_file(path));
  } catch (const std::exception&) {
    state.SkipWithError("cannot read the file (install r-doc-pdf and texlive-pictures-doc)");
    return;
  }
  quorel::Annotation text;
  text.id = "greek";
  text.type = "text";
  text.page = 0;
  text.x = 72;
  text.y = 40;
  text.text = "Καλημέρα κόσμε";
  text.font = "helv";
  text.fontsize = 24;
  text.color = "#000000";
  size_t saved = 0;
  for (auto _ : state) saved = quorel::burn_document(input, {text}).size();
  state.counters["input_kb"] = static_cast<double>(input->size()) / 1024;
  state.counters["saved_kb"] = static_cast<double>(saved) / 1024;
  state.counters["ratio"] = static_cast<double>(saved) / static_cast<double>(input->size());
}
BENCHMARK(BM_SaveOneGreekText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
