#pragma once
// Links a censure box crosses: a link keeps the parts of its area outside the boxes (a table of
// contents line keeps its target for the words the box left), unless its target names a
// censored word, in which case it goes whole.
//
// Only links without an appearance stream are trimmed here; the others go with the annotations
// a box takes (redact_annots.h, which leaves
// the others to this), since what they draw may hold text.
//
// Throws pdf::Error on failure.

#include <string>
#include <vector>

#include "pdf/document.h"
#include "pdf/page_geometry.h"

namespace pdf {

// On page `page`, each trimmable link whose area (its /QuadPoints, else its /Rect) reaches a box
// of `boxes` (page points) is cut to the parts outside the boxes, one link per part, or removed
// when nothing is left or its target (URI, named or file destination) holds one of `censored`
// (matched as model/text_match.h matches). Returns the number of links trimmed or removed.
int trim_links(Document& doc, int page, const std::vector<Rect>& boxes,
               const std::vector<std::string>& censored);

}  // namespace pdf
