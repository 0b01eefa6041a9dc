// The document session's state changes and its save (see document_session.h).

#include "gui/app/document_session.h"

#include <utility>

#include "model/atomic_write.h"
#include "platform/utf8_path.h"

namespace app {

void DocumentSession::set_document(pdf::Document document) {
  total_pages = document.page_count();
  doc = std::move(document);
  last_saved_bytes.reset();  // a new document has not been saved yet
  keep_protection = true;
  file_stamp.reset();
}

bool DocumentSession::changed_on_disk(const std::string& path) const {
  const std::optional<platform::FileStamp> now =
      platform::file_stamp(platform::path_from_utf8(path));
  return now && file_stamp && *now != *file_stamp;
}

pdf::Bytes DocumentSession::burn(bool compress_images, bool remove_copies_beyond_pages,
                                 quorel::BurnReport* report) const {
  // A fresh copy of the pristine bytes at every save: each object reaches the file once, and a
  // failure part-way leaves nothing half-burned behind. A picture whose file is gone is dropped
  // without a word, as the canvas drops it; one whose file is there but cannot be read fails
  // the save rather than vanish from the saved page.
  const quorel::BurnOptions options{.compress_images = compress_images,
                                    .fail_on_unreadable_picture = true,
                                    .remove_copies_beyond_pages = remove_copies_beyond_pages,
                                    .password = doc->password(),
                                    .keep_encryption = keep_protection,
                                    // Fewer pages than the document showed would replace the
                                    // file by less.
                                    .pages = total_pages};
  return quorel::burn_document(doc->bytes(), editing.annotations(), options, report);
}

void DocumentSession::write(const std::string& destination, pdf::Bytes bytes) {
  const std::filesystem::path path = platform::path_from_utf8(destination);
  quorel::atomic_write(path, bytes);
  last_saved_bytes = std::make_shared<const pdf::Bytes>(std::move(bytes));
  file_stamp = platform::file_stamp(path);
  current_file_path = destination;
  editing.mark_saved();
}

}  // namespace app
