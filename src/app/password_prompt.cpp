/*
 * Opens a PDF without a password first, and only a password error leads to the loop of dialog and
 * new attempt.
 */
#include "app/password_prompt.h"

namespace app {

pdf::Document open_asking_password(platform::Dialogs& dialogs, const quorel::TextTable& t,
                                   std::shared_ptr<const pdf::Bytes> bytes,
                                   const std::string& file_name) {
  try {
    // Not moved, since each later attempt opens the same bytes again.
    return pdf::Document::open_bytes(bytes);
  } catch (const pdf::PasswordError&) {
    // Asked for below.
  }
  // Lives outside the loop so that the message changed after a wrong password is still there at
  // the next dialog.
  platform::PasswordPrompt prompt{
      quorel::tr(t, "password_title", "Document protégé"),
      quorel::tr(t, "password_prompt",
                 "Ce document est protégé par un mot de passe. Saisissez-le :") +
          "\n" + file_name,
      quorel::tr(t, "ok", "OK"), quorel::tr(t, "cancel", "Annuler")};
  for (;;) {
    std::optional<std::string> password = dialogs.ask_password(prompt);
    // Only a missing value means cancel; an empty string is still tried as a password.
    if (!password) throw pdf::PasswordError("the document is protected by a password", false);
    try {
      return pdf::Document::open_bytes(bytes, *password);
    } catch (const pdf::PasswordError&) {
      // Wrong, or nothing typed: ask again.
      prompt.message =
          quorel::tr(t, "password_wrong", "Mot de passe incorrect. Réessayez :") + "\n" + file_name;
    }
  }
}

}  // namespace app
