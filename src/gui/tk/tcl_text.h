#pragma once
// Text crossing between UTF-8 and Tcl's internal form. Include only in src/gui/tk/*.cpp.
//
// Tcl 8.6 keeps characters outside the BMP as surrogate pairs and NUL as two bytes; raw UTF-8
// handed to Tcl_NewStringObj displays but crashes some string commands, so every text is
// converted. File paths are UTF-8 on Windows (where Tcl names files in UTF-16) and in the
// system encoding elsewhere, as Tcl's own file system turns them into bytes.

#include <tcl.h>

#include <string>

namespace tk {

class Arg;

// New objects, reference count 0.
Tcl_Obj* obj_from_text(const std::string& utf8);
Tcl_Obj* obj_from_path(const std::string& native);
Tcl_Obj* obj_from_arg(const Arg& arg);

std::string text_from_obj(Tcl_Obj* obj);
std::string path_from_obj(Tcl_Obj* obj);

}  // namespace tk
