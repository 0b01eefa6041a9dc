// The Modify tab's side of the hand-over with the editor: the combined document of its kept
// pages, and the editor's document taken in as its only source.

#include <algorithm>
#include <filesystem>

#include "gui/app/merge.h"
#include "pdf/ops/copy_pages.h"
#include "pdf/write.h"
#include "platform/utf8_path.h"

std::string ModifyTab::first_source_file_name() const {
  for (const Source& s : sources) {
    if (s.pages_to_keep.empty()) continue;
    return s.path ? platform::utf8_of(platform::path_from_utf8(*s.path).filename()) : std::string();
  }
  return {};
}

std::pair<std::optional<pdf::Document>, std::shared_ptr<const pdf::Bytes>>
ModifyTab::get_filtered_document(const pdf::CopyProgress& progress) const {
  const bool any_page = std::any_of(sources.begin(), sources.end(),
                                    [](const Source& s) { return !s.pages_to_keep.empty(); });
  if (!any_page) return {std::nullopt, nullptr};
  try {
    // Every source is read and opened here, so that one that is gone or damaged fails the
    // whole hand-over before the editor is touched.
    auto bytes = std::make_shared<const pdf::Bytes>(
        quorel::copy_pages_to_new_document(_kept_page_sources(), progress));
    pdf::Document doc = pdf::Document::open_bytes(bytes);
    return {std::move(doc), std::move(bytes)};
  } catch (const std::exception&) {
    // The editor keeps its document; there is nothing the user has to be told.
    return {std::nullopt, nullptr};
  }
}

bool ModifyTab::load_document_from_edit(const pdf::Document* doc) {
  if (!doc) return false;
  const quorel::TextTable t = get_t();
  bool replaced = false;
  try {
    auto bytes = std::make_shared<const pdf::Bytes>(doc->save_to_bytes());
    const int count = pdf::Document::open_bytes(bytes).page_count();
    Source source;
    for (int i = 0; i < count; ++i) source.pages_to_keep.insert(i);
    source.data = std::move(bytes);
    source.from_edit = true;

    listbox.clear();
    sources.clear();
    replaced = true;
    sources.push_back(std::move(source));
    listbox.append(quorel::tr(t, "doc_from_editor", "Document éditeur"));
    _refresh_display();
  } catch (const std::exception& e) {
    dialogs.show_error(
        quorel::tr(t, "error", "Erreur"),
        quorel::tr(t, "err_pdf_corrupt", "Fichier PDF corrompu ou invalide.") + "\n" + e.what());
    // A list emptied but not refilled would show entries the sources no longer hold.
    if (replaced && static_cast<int>(sources.size()) != listbox.size()) {
      sources.clear();
      try {
        listbox.clear();
        _refresh_display();
      } catch (const std::exception&) {
      }
    }
    return false;
  }
  return true;
}
