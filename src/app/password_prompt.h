#pragma once
// Opening a PDF that may need a password: the password dialog is shown, in the interface
// language, until the document opens or the user cancels. Shared by the editor and the Modify
// tab.

#include <memory>
#include <string>

#include "core/translations.h"
#include "pdf/document.h"
#include "platform/dialogs.h"

namespace app {

// Opens `bytes` (the file `file_name`). A document that needs a password asks for it, again
// after a wrong one. Throws pdf::PasswordError when the user cancels, pdf::Error for a file that
// cannot be opened at all.
pdf::Document open_asking_password(platform::Dialogs& dialogs, const quorel::TextTable& t,
                                   std::shared_ptr<const pdf::Bytes> bytes,
                                   const std::string& file_name);

}  // namespace app
