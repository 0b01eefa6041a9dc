#pragma once
// The recent files as the window offers them (the Open button's menu, the start screen): the
// stored list read afresh, each entry with the label it shows and whether its file is there.

#include <string>
#include <vector>

#include "model/translations.h"

namespace app {

struct RecentEntry {
  std::string path;   // UTF-8, as stored
  std::string label;  // "name — folder", cut to a readable length; marked when missing
  bool present = true;
};

std::vector<RecentEntry> recent_entries(const quorel::TextTable& t);

}  // namespace app
