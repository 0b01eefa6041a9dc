/*
 * Carries a PDF from the disk through the burn and back, and turns the errors of the layers below
 * into JobError. open_input reads the file once and keeps both the bytes and the document opened
 * from them, because the burn starts from the bytes, not from that document. Commands call
 * refuse_lost_parts between opening and burning. The burned result is complete in memory before
 * write_output touches the disk, so a failed burn leaves the old output alone. Warnings and
 * reports share the command name in name_slot, which is set before a command runs.
 */
#include "cli/io.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "cli/args.h"
#include "model/atomic_write.h"
#include "pdf/ops/burn.h"
#include "platform/file_arguments.h"
#include "platform/utf8_path.h"

namespace cli {

namespace {

// A static inside the function is built at the first call, so messages printed before
// set_command_name already carry "quorel-cli". The reference serves for both reading and setting.
std::string& name_slot() {
  static std::string name = "quorel-cli";
  return name;
}

}  // namespace

std::vector<std::string> input_files(const std::string& argument) {
  try {
    return platform::expand_file_argument(argument);
  } catch (const std::runtime_error& e) {
    throw JobError(e.what());
  }
}

InputPdf open_input(const std::string& argument) {
  const std::vector<std::string> files = input_files(argument);
  // Several matches are a wrong use of the command line (exit 2), unlike a file that cannot be
  // read (exit 1).
  if (files.size() > 1)
    throw UsageError(argument + " matches " + std::to_string(files.size()) +
                     " files; this command reads one");
  // front() needs at least one name; input_files throws when nothing matches.
  const std::string& path = files.front();
  std::shared_ptr<const pdf::Bytes> bytes;
  try {
    bytes = std::make_shared<const pdf::Bytes>(pdf::read_file(platform::path_from_utf8(path)));
  } catch (const pdf::Error& e) {
    throw JobError(e.what());  // already names the file and the system's reason
  }
  try {
    pdf::Document doc = pdf::Document::open_bytes(bytes);
    if (doc.was_repaired())
      warn(path + " is damaged and was repaired to be read: check the result");
    std::vector<pdf::Document::LostPage> lost = doc.lost_parts();
    // At most ten pages are named, so a badly damaged long file does not flood the terminal. With
    // 12 lost pages, ten lines are followed by "and 2 more pages lost parts".
    for (size_t i = 0; i < lost.size() && i < 10; ++i)
      warn(path + ": page " + std::to_string(lost[i].page + 1) + ": " + lost[i].parts +
           " could not be recovered");
    if (lost.size() > 10)
      warn(path + ": and " + std::to_string(lost.size() - 10) + " more pages lost parts");
    // Moving `bytes` hands over the pointer, not the data, so the buffer the document was opened
    // from stays where it is.
    return InputPdf{path, std::move(bytes), std::move(doc), std::move(lost)};
  } catch (const pdf::Error& e) {
    throw JobError("cannot open " + path + ": " + e.what());
  }
}

// Counts the full list, not just the ten pages named by open_input. Accepting lost parts silences
// only this refusal; the warnings are already out.
void refuse_lost_parts(const InputPdf& input, bool accepted) {
  if (input.lost.empty() || accepted) return;
  const size_t n = input.lost.size();
  throw JobError(input.path + ": the repair lost parts of " + std::to_string(n) +
                 (n == 1 ? " page" : " pages") +
                 " (their text or pictures would be missing from the result); give --" +
                 kAcceptDamaged + " to go on");
}

void write_output(const std::string& path, const pdf::Bytes& bytes) {
  try {
    quorel::atomic_write(platform::path_from_utf8(path), bytes);
  } catch (const std::system_error& e) {
    throw JobError(e.what());
  }
}

namespace {

// One body for both kinds of records; the public burn_to_file overloads only pick the type.
template <class Records>
void burn_records_to_file(const InputPdf& input, const Records& records, const std::string& output,
                          const quorel::BurnOptions& options) {
  quorel::BurnReport report;
  pdf::Bytes bytes;
  quorel::BurnOptions checked = options;
  // A negative count means the caller set none. It is filled in on a copy, since `options` is
  // const, with the page count of the document as it was opened here.
  if (checked.pages < 0) checked.pages = input.doc.page_count();
  try {
    bytes = quorel::burn_document(input.bytes, records, checked, &report);
  } catch (const quorel::BurnError& e) {
    throw JobError(input.path + ": " + e.what());
  }
  for (const auto& skipped : report.skipped_pictures)
    warn("page " + std::to_string(skipped.page + 1) + ": picture " + skipped.image_path +
         " left out: " + skipped.reason);
  // Skipped pictures are reported before the write, the copies beyond the pages after it. If the
  // write fails, nothing is said to have been removed from a file that was never written.
  write_output(output, bytes);
  if (!report.beyond_pages.empty()) {
    std::string where;
    // Joins the places with commas: A with 3 copies and B with 1 give "A (3), B (1)".
    for (const auto& b : report.beyond_pages)
      where += (where.empty() ? "" : ", ") + b.place + " (" + std::to_string(b.count) + ")";
    std::fprintf(stderr, "%s: also removed beyond the pages: %s\n", command_name().c_str(),
                 where.c_str());
  }
  if (!report.kept_beyond_pages.empty()) {
    std::string where;
    // Each place starts a line of its own, with every change indented under it as the text before
    // and after, so the user can judge the copies before choosing to remove them.
    for (const auto& b : report.kept_beyond_pages) {
      where += "\n  " + b.place + " (" + std::to_string(b.count) + ")";
      for (const auto& change : b.changes)
        where += "\n    \"" + change.before + "\" -> \"" + change.after + "\"";
    }
    std::fprintf(stderr,
                 "%s: copies of the censored text kept beyond the pages (--remove-copies "
                 "removes them):%s\n",
                 command_name().c_str(), where.c_str());
  }
}

}  // namespace

void burn_to_file(const InputPdf& input, const quorel::AnnotationList& records,
                  const std::string& output, const quorel::BurnOptions& options) {
  burn_records_to_file(input, records, output, options);
}

void burn_to_file(const InputPdf& input, const quorel::RecordsOfDocument& records,
                  const std::string& output, const quorel::BurnOptions& options) {
  burn_records_to_file(input, records, output, options);
}

void set_command_name(const std::string& name) {
  // Replaces the whole prefix instead of adding to it, so a second call does not pile up names.
  name_slot() = "quorel-cli " + name;
}
const std::string& command_name() {
  return name_slot();
}

void warn(const std::string& text) {
  std::fprintf(stderr, "%s: warning: %s\n", command_name().c_str(), text.c_str());
}

void print(const std::string& text) {
  // Catches a short write, but output may still sit in the stream's buffer; a full disk can show
  // only when flush_output runs.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
    throw JobError("cannot write to the standard output");
}

void flush_output() {
  // ferror also catches a failure of an earlier write, which a successful flush now would not
  // reveal.
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    throw JobError("cannot write to the standard output");
}

}  // namespace cli
