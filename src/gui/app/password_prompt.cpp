/*
 * Opens PDF bytes, with a password when one is needed, and words the outcome for the user. A
 * caller opens first, then passes either the caught exception to the failure message or the opened
 * document to the repair notice. The functions share no state: texts come from the table handed
 * in, under a key given with its French wording.
 */
#include "gui/app/password_prompt.h"

namespace app {

std::optional<pdf::Document> open_asking_password(platform::Dialogs& dialogs,
                                                  const quorel::TextTable& t,
                                                  std::shared_ptr<const pdf::Bytes> bytes,
                                                  const std::string& file_name) {
  // Tried without a password first, so an unprotected file shows no dialog. Only PasswordError is
  // caught; other errors go to the caller.
  try {
    return pdf::Document::open_bytes(bytes);
  } catch (const pdf::PasswordError&) {
    // Asked for below.
  }
  platform::PasswordPrompt prompt{
      quorel::tr(t, "password_title", "Document protégé"),
      quorel::tr(t, "password_prompt",
                 "Ce document est protégé par un mot de passe. Saisissez-le :") +
          "\n" + file_name,
      quorel::tr(t, "ok", "OK"), quorel::tr(t, "cancel", "Annuler")};
  // Ends only by a return or by an error other than PasswordError. An empty answer is still tried
  // as a password; only a missing one cancels.
  for (;;) {
    std::optional<std::string> password = dialogs.ask_password(prompt);
    if (!password) return std::nullopt;
    try {
      return pdf::Document::open_bytes(bytes, *password);
    } catch (const pdf::PasswordError&) {
      // Wrong, or nothing typed: ask again.
      prompt.message =
          quorel::tr(t, "password_wrong", "Mot de passe incorrect. Réessayez :") + "\n" + file_name;
    }
  }
}

std::string open_failure_message(const quorel::TextTable& t, const std::exception& e) {
  std::string sentence;
  // There is no default case: a new kind of failure needs its own sentence here, or the message
  // would start empty.
  switch (pdf::open_failure(e)) {
    case pdf::OpenFailure::damaged:
      sentence = quorel::tr(t, "err_open_damaged",
                            "Ce fichier PDF est endommagé et ne peut pas être réparé.");
      break;
    case pdf::OpenFailure::protected_pdf:
      sentence = quorel::tr(t, "err_open_protected", "Ce PDF est protégé par un mot de passe.");
      break;
    case pdf::OpenFailure::not_pdf:
      sentence = quorel::tr(t, "err_open_not_pdf", "Ce fichier n'est pas un PDF.");
      break;
    case pdf::OpenFailure::too_large:
      sentence = quorel::tr(t, "err_open_too_large", "Ce PDF est trop grand pour être ouvert.");
      break;
    case pdf::OpenFailure::out_of_memory:
      sentence = quorel::tr(t, "err_open_no_memory", "La mémoire manque pour ouvrir ce PDF.");
      break;
    case pdf::OpenFailure::unreadable:
      sentence = quorel::tr(t, "err_open_unreadable", "Ce fichier ne peut pas être lu.");
      break;
  }
  const std::string detail = e.what();
  return detail.empty() ? sentence : sentence + "\n" + detail;
}

std::string repair_notice(const quorel::TextTable& t, const pdf::Document& doc) {
  if (!doc.was_repaired()) return {};
  std::string notice =
      quorel::tr(t, "pdf_repaired",
                 "Ce fichier était endommagé : il a été réparé à l'ouverture. Vérifiez-le avant de "
                 "l'enregistrer.");
  const std::vector<pdf::Document::LostPage> lost = doc.lost_parts();
  if (lost.empty()) return notice;
  notice += "\n\n" + quorel::tr(t, "pdf_repair_lost",
                                "La réparation n'a pas retrouvé tout le contenu (texte, polices "
                                "ou images) de ces pages :");
  // Page indexes count from 0 and are shown from 1: lost pages 0 and 4 read " 1, 5". At most 30
  // are listed; a 31st brings the ellipsis.
  for (size_t i = 0; i < lost.size() && i < 30; ++i)
    notice += (i ? ", " : " ") + std::to_string(lost[i].page + 1);
  if (lost.size() > 30) notice += "…";
  return notice;
}

}  // namespace app
