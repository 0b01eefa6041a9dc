// The corpus check of the save path: every page of a PDF gets one small censure box in an empty
// corner, the file is burned and saved as the editor saves it, and then
//  - every pixel outside the boxes is the same at 50 dpi (poppler's rendering of both files),
//  - poppler warns about nothing the input did not already make it warn about.
// Usage: quorel_corpus_check [--mark] IN.pdf WORKDIR [BURN_COMMAND...]
// A box over nothing leaves the page's content as it was; with --mark, a 1-pt square is first
// burned under each box, so that the redaction takes it away and rewrites every page, and the
// check is of that rewrite.
// Without BURN_COMMAND the burn runs in this process; with it, the command is run with the
// arguments `-o OUT IN OBJECTS.json` appended (e.g. `valgrind -q --error-exitcode=9 quorel-cli
// burn`), so that the burn can run under a checker. Prints one line; exit status 0 when clean.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "model/annotation_json.h"
#include "model/annotations.h"
#include "pdf/ops/burn.h"
#include "pdf/document.h"

namespace fs = std::filesystem;

namespace {

constexpr double kDpi = 50;
constexpr double kBox = 4;    // points
constexpr double kInset = 3;  // points from the page's edges

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
};

Image read_ppm(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  Image img;
  in >> magic >> img.w >> img.h >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255) throw std::runtime_error("not a PPM: " + path.string());
  img.rgb.resize(static_cast<size_t>(img.w) * img.h * 3);
  in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
  return img;
}

int run(const std::vector<std::string>& argv, const fs::path& err) {
  pid_t pid = fork();
  if (pid == 0) {
    std::FILE* f = std::freopen(err.c_str(), "w", stderr);
    (void)f;
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// Poppler's rendering of every page at kDpi, and its warnings (one per line).
std::vector<Image> render(const fs::path& pdf, const fs::path& dir,
                          std::vector<std::string>* warnings) {
  fs::create_directories(dir);
  const fs::path err = dir / "stderr.txt";
  if (run({"pdftoppm", "-r", std::to_string(int(kDpi)), pdf.string(), (dir / "p").string()}, err) !=
      0)
    throw std::runtime_error("pdftoppm failed on " + pdf.string());
  std::ifstream in(err);
  // Without the byte offsets poppler gives ("Syntax Error (2480220): …"), which differ in a
  // file written anew.
  static const std::regex offset(R"(^([A-Za-z ]+) \(\d+\):)");
  for (std::string line; std::getline(in, line);)
    warnings->push_back(std::regex_replace(line, offset, "$1:"));
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".ppm") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<Image> pages;
  for (const auto& f : files) pages.push_back(read_ppm(f));
  return pages;
}

struct PixelBox {
  int x0, y0, x1, y1;
};

PixelBox to_pixels(double x0, double y0, double x1, double y1, int margin) {
  const double s = kDpi / 72;
  return {int(x0 * s) - margin, int(y0 * s) - margin, int(x1 * s + 1) + margin,
          int(y1 * s + 1) + margin};
}

bool white(const Image& img, const PixelBox& b) {
  for (int y = std::max(0, b.y0); y < std::min(img.h, b.y1); ++y)
    for (int x = std::max(0, b.x0); x < std::min(img.w, b.x1); ++x) {
      const unsigned char* p = &img.rgb[(static_cast<size_t>(y) * img.w + x) * 3];
      if (p[0] < 250 || p[1] < 250 || p[2] < 250) return false;
    }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool mark = argc > 1 && std::string(argv[1]) == "--mark";
  if (argc < 3 + mark) {
    std::fprintf(stderr, "usage: %s [--mark] IN.pdf WORKDIR [BURN_COMMAND...]\n", argv[0]);
    return 2;
  }
  fs::path in = argv[1 + mark];
  const fs::path work = argv[2 + mark];
  std::vector<std::string> burn_command(argv + 3 + mark, argv + argc);
  const std::string name = in.filename().string();
  try {
    fs::remove_all(work);
    fs::create_directories(work);
    std::vector<std::string> warn_in, warn_out;
    std::vector<Image> before = render(in, work / "in", &warn_in);
    auto doc = pdf::Document::open_file(in);
    const std::vector<pdf::PageSize> sizes = doc.page_sizes();
    if (sizes.size() != before.size())
      throw std::runtime_error("page count differs from poppler's");

    // One box per page, in the first corner that is empty (white around it too).
    quorel::AnnotationList boxes;
    std::vector<PixelBox> covered;
    int skipped = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
      const double w = sizes[i].width, h = sizes[i].height;
      const double xs[] = {kInset, w - kInset - kBox, kInset, w - kInset - kBox};
      const double ys[] = {kInset, kInset, h - kInset - kBox, h - kInset - kBox};
      bool placed = false;
      for (int k = 0; k < 4 && !placed; ++k) {
        if (!white(before[i], to_pixels(xs[k], ys[k], xs[k] + kBox, ys[k] + kBox, 2))) continue;
        quorel::Annotation a = quorel::create_shape_annotation(static_cast<int>(i), "rectangle");
        a.x = xs[k];
        a.y = ys[k];
        a.width = kBox;
        a.height = kBox;
        a.filled = true;
        a.is_redaction = true;
        boxes.push_back(a);
        covered.push_back(to_pixels(xs[k], ys[k], xs[k] + kBox, ys[k] + kBox, 2));
        placed = true;
      }
      if (!placed) {
        covered.push_back({0, 0, 0, 0});
        ++skipped;
      }
    }

    if (mark) {
      quorel::AnnotationList marks;
      for (const quorel::Annotation& b : boxes) {
        quorel::Annotation m = quorel::create_shape_annotation(b.page, "rectangle");
        m.x = b.x + (kBox - 1) / 2;
        m.y = b.y + (kBox - 1) / 2;
        m.width = m.height = 1;
        m.filled = true;
        m.color = "#000000";
        marks.push_back(m);
      }
      const pdf::Bytes marked = quorel::burn_document(doc.bytes(), marks);
      in = work / "marked.pdf";
      std::ofstream(in, std::ios::binary)
          .write(reinterpret_cast<const char*>(marked.data()),
                 static_cast<std::streamsize>(marked.size()));
      warn_in.clear();
      before = render(in, work / "marked", &warn_in);
      doc = pdf::Document::open_file(in);
    }

    const fs::path out = work / "out.pdf";
    const auto start = std::chrono::steady_clock::now();
    if (burn_command.empty()) {
      const pdf::Bytes bytes = quorel::burn_document(doc.bytes(), boxes);
      std::ofstream(out, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    } else {
      const fs::path json = work / "boxes.json";
      std::ofstream(json) << quorel::annotations_to_json(boxes).dump();
      std::vector<std::string> cmd = burn_command;
      for (const std::string& a : {std::string("-o"), out.string(), in.string(), json.string()})
        cmd.push_back(a);
      const int status = run(cmd, work / "burn.txt");
      if (status != 0) {
        std::ifstream log(work / "burn.txt");
        std::printf("%s: the burn failed (status %d):\n%s\n", name.c_str(), status,
                    std::string(std::istreambuf_iterator<char>(log), {}).c_str());
        return 1;
      }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const std::vector<Image> after = render(out, work / "out", &warn_out);
    if (after.size() != before.size()) throw std::runtime_error("the saved file lost pages");
    long changed_pixels = 0;
    std::vector<size_t> changed_pages;
    for (size_t i = 0; i < before.size(); ++i) {
      const Image& a = before[i];
      const Image& b = after[i];
      long n = 0;
      if (a.w != b.w || a.h != b.h) {
        n = long(a.w) * a.h;
      } else {
        const PixelBox& c = covered[i];
        for (int y = 0; y < a.h; ++y)
          for (int x = 0; x < a.w; ++x) {
            if (x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1) continue;
            const size_t at = (static_cast<size_t>(y) * a.w + x) * 3;
            n += a.rgb[at] != b.rgb[at] || a.rgb[at + 1] != b.rgb[at + 1] ||
                 a.rgb[at + 2] != b.rgb[at + 2];
          }
      }
      if (n) changed_pages.push_back(i + 1);
      changed_pixels += n;
    }
    // Warnings the input did not have (as a multiset of lines).
    std::map<std::string, int> known;
    for (const auto& w : warn_in) ++known[w];
    std::vector<std::string> fresh;
    for (const auto& w : warn_out)
      if (known[w]-- <= 0) fresh.push_back(w);

    std::ostringstream pages;
    for (size_t k = 0; k < changed_pages.size() && k < 10; ++k) pages << " " << changed_pages[k];
    std::printf(
        "%s: %zu pages, %zu boxes (%d pages without an empty corner), burned in %.2f s, "
        "in %.0f KB out %.0f KB; %zu pages changed (%ld px)%s; %zu new poppler warnings%s%s\n",
        name.c_str(), sizes.size(), boxes.size(), skipped, seconds, fs::file_size(in) / 1024.0,
        fs::file_size(out) / 1024.0, changed_pages.size(), changed_pixels,
        changed_pages.empty() ? "" : (":" + pages.str()).c_str(), fresh.size(),
        fresh.empty() ? "" : ", first: ", fresh.empty() ? "" : fresh[0].c_str());
    return changed_pages.empty() && fresh.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::printf("%s: %s\n", name.c_str(), e.what());
    return 1;
  }
}
