#include "pdf/outline.h"

#include <utility>

#include "pdf/handles.h"

namespace pdf {

namespace {

struct OutlineTree {
  fz_outline* root = nullptr;
  ~OutlineTree() {
    if (root) fz_drop_outline(ctx(), root);
  }
};

}  // namespace

std::vector<OutlineEntry> read_outline(const Document& doc) {
  pdf_document* raw = doc.raw();
  OutlineTree tree;
  tree.root = call("outline", [&](fz_context* c) { return fz_load_outline(c, &raw->super); });
  std::vector<OutlineEntry> out;
  const int pages = doc.page_count();
  // Depth first, without recursion: the stack holds the next sibling of each open level.
  std::vector<std::pair<fz_outline*, int>> stack;
  if (tree.root) stack.push_back({tree.root, 0});
  while (!stack.empty() && static_cast<int>(out.size()) < MAX_OUTLINE_ENTRIES) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (!node) continue;
    if (node->next) stack.push_back({node->next, depth});
    OutlineEntry e;
    e.title = node->title ? node->title : "";
    e.depth = depth;
    const fz_location loc = node->page;
    const int page = call([&](fz_context* c) {
      return loc.page < 0 ? -1 : fz_page_number_from_location(c, &raw->super, loc);
    });
    e.page = page >= 0 && page < pages ? page : -1;
    e.y = node->y > 0 ? node->y : 0;
    out.push_back(std::move(e));
    if (node->down && depth + 1 < MAX_OUTLINE_DEPTH) stack.push_back({node->down, depth + 1});
  }
  return out;
}

}  // namespace pdf
