#include "gui/tk/tcl_text.h"

#include "gui/tk/interp.h"

namespace tk {

namespace {

Tcl_Encoding utf8_encoding() {
  static Tcl_Encoding enc = Tcl_GetEncoding(nullptr, "utf-8");
  return enc;
}

// How Tcl's strings name files. On Windows Tcl's file system and Tk's native dialogs speak
// UTF-16 to the system, so a Tcl string is the name's own characters and the program's UTF-8
// form is the same text; the system (ANSI) encoding there cannot hold most names. Elsewhere
// Tcl turns names into bytes with the system encoding, so the bytes are converted with it.
Tcl_Encoding path_encoding() {
#ifdef _WIN32
  return utf8_encoding();
#else
  return nullptr;
#endif
}

// Plain ASCII reads the same in UTF-8 and in Tcl's form: the common case skips the copy.
bool plain_ascii(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0 || c >= 0x80) return false;
  }
  return true;
}

Tcl_Obj* obj_in(Tcl_Encoding enc, const std::string& s) {
  if (plain_ascii(s.data(), s.size())) {
    return Tcl_NewStringObj(s.data(), static_cast<int>(s.size()));
  }
  Tcl_DString ds;
  Tcl_ExternalToUtfDString(enc, s.data(), static_cast<int>(s.size()), &ds);
  Tcl_Obj* obj = Tcl_NewStringObj(Tcl_DStringValue(&ds), Tcl_DStringLength(&ds));
  Tcl_DStringFree(&ds);
  return obj;
}

std::string text_out(Tcl_Encoding enc, Tcl_Obj* obj) {
  int len = 0;
  const char* s = Tcl_GetStringFromObj(obj, &len);
  if (plain_ascii(s, static_cast<size_t>(len))) return std::string(s, static_cast<size_t>(len));
  Tcl_DString ds;
  Tcl_UtfToExternalDString(enc, s, len, &ds);
  std::string out(Tcl_DStringValue(&ds), static_cast<size_t>(Tcl_DStringLength(&ds)));
  Tcl_DStringFree(&ds);
  return out;
}

}  // namespace

Tcl_Obj* obj_from_text(const std::string& utf8) {
  return obj_in(utf8_encoding(), utf8);
}
Tcl_Obj* obj_from_path(const std::string& native) {
  return obj_in(path_encoding(), native);
}

Tcl_Obj* obj_from_arg(const Arg& arg) {
  if (!arg.is_list()) return arg.is_path() ? obj_from_path(arg.text()) : obj_from_text(arg.text());
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const Arg& item : arg.items()) Tcl_ListObjAppendElement(nullptr, list, obj_from_arg(item));
  return list;
}

std::string text_from_obj(Tcl_Obj* obj) {
  return text_out(utf8_encoding(), obj);
}
std::string path_from_obj(Tcl_Obj* obj) {
  return text_out(path_encoding(), obj);
}

}  // namespace tk
