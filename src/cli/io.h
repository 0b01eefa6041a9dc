#pragma once
// Reading the input PDF, writing the output file, and the lines the program prints.
//
// Every function here throws JobError with a message that names the file and the reason.

#include <memory>
#include <string>
#include <vector>

#include "model/annotations.h"
#include "pdf/document.h"
#include "pdf/ops/burn.h"

namespace cli {

// An input PDF read once into memory and opened from there: the file itself is never written
// through it, so the output may replace it.
struct InputPdf {
  std::string path;
  std::shared_ptr<const pdf::Bytes> bytes;
  pdf::Document doc;
  std::vector<pdf::Document::LostPage> lost;  // pdf::Document::lost_parts()
};

// The input files an argument names: on Windows `*` and `?` in the file's name are expanded
// (cmd leaves that to the program); elsewhere the argument itself. Throws JobError when no
// file matches.
std::vector<std::string> input_files(const std::string& argument);

// Throws JobError for a file that cannot be read, is damaged beyond repair, or needs a password,
// and UsageError for a wildcard that matches several files. A repaired file is opened with a
// warning, and each page whose contents, fonts or pictures the repair lost is named on the
// standard error.
InputPdf open_input(const std::string& path);

// The option of the commands that write a file: go on with a file whose repair lost parts of
// pages.
inline constexpr const char* kAcceptDamaged = "accept-damaged";
// Throws JobError when the repair of `input` lost parts of pages and `accepted` is false: a
// censor, burn or numbering would then write a file that silently shows less.
void refuse_lost_parts(const InputPdf& input, bool accepted);

// Replaces `path` with `bytes` all at once (the old file stays whole on any failure).
void write_output(const std::string& path, const pdf::Bytes& bytes);

// Burns `records` into a fresh copy of `input` as the editor's save does and writes the result
// to `output`. Pictures that could not be drawn, the copies of censored words removed beyond
// the pages, and those kept there (with the texts before and after), are named on the standard
// error.
void burn_to_file(const InputPdf& input, const quorel::AnnotationList& records,
                  const std::string& output, const quorel::BurnOptions& options);
// The same with records made from the document the burn opens (quorel::RecordsOfDocument).
void burn_to_file(const InputPdf& input, const quorel::RecordsOfDocument& records,
                  const std::string& output, const quorel::BurnOptions& options);

// The name of the subcommand that runs, for messages ("quorel-cli censor: ...").
void set_command_name(const std::string& name);
const std::string& command_name();
// "quorel-cli NAME: warning: TEXT" on the standard error.
void warn(const std::string& text);

// Writes text to the standard output; throws JobError when the output cannot take it.
void print(const std::string& text);
void flush_output();

}  // namespace cli
