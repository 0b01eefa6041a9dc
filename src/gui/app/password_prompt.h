#pragma once
// Opening a PDF that may need a password: the password dialog is shown, in the interface
// language, until the document opens or the user cancels. Shared by the editor and the Modify
// tab, with the message that says why a file could not be opened.

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "model/translations.h"
#include "pdf/document.h"
#include "platform/dialogs.h"

namespace app {

// Opens `bytes` (the file `file_name`). A document that needs a password asks for it, again
// after a wrong one. None when the user cancels (the user's own choice: nothing to report).
// Throws pdf::Error for a file that cannot be opened at all.
std::optional<pdf::Document> open_asking_password(platform::Dialogs& dialogs,
                                                  const quorel::TextTable& t,
                                                  std::shared_ptr<const pdf::Bytes> bytes,
                                                  const std::string& file_name);

// The message of a failure to open a file: a sentence in the interface language for its kind
// (damaged beyond repair, protected, not a PDF, too large, out of memory, unreadable), then the
// library's own description on a second line.
std::string open_failure_message(const quorel::TextTable& t, const std::exception& e);

// What the user should know of a file that opened only after a repair: that it was repaired,
// and the pages whose contents, fonts or pictures the repair lost. Empty for a sound file.
std::string repair_notice(const quorel::TextTable& t, const pdf::Document& doc);

}  // namespace app
