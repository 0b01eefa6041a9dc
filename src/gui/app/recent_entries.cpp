#include "gui/app/recent_entries.h"

#include "model/config.h"
#include "model/recent_files.h"
#include "model/utils.h"
#include "platform/utf8_path.h"

namespace app {

namespace {

// Characters of a label's name and folder at most: a menu or a line of the start screen.
constexpr size_t kNameChars = 48;
constexpr size_t kFolderChars = 56;

std::string label_of(const std::string& path) {
  std::string name = path, folder;
  try {
    const auto p = platform::path_from_utf8(path);
    name = platform::utf8_of(p.filename());
    folder = platform::utf8_of(p.parent_path());
  } catch (const std::exception&) {
    // A name the system cannot split: shown whole.
  }
  std::string label = quorel::elide_middle(name.empty() ? path : name, kNameChars);
  if (!folder.empty()) label += " — " + quorel::elide_middle(folder, kFolderChars);
  return label;
}

}  // namespace

std::vector<RecentEntry> recent_entries(const quorel::TextTable& t) {
  std::vector<RecentEntry> entries;
  for (const std::string& path : quorel::load_preferences().recent_files()) {
    RecentEntry e{
        .path = path, .label = label_of(path), .present = quorel::recent_file_exists(path)};
    if (!e.present) e.label += "  (" + quorel::tr(t, "recent_missing_mark") + ")";
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace app
