#pragma once
// Annotation records as JSON objects, keyed by the records' field names.
//
// Writing gives the fields of the record's kind in a fixed order (text: id, type, page, x, y,
// fontsize, color, font, text; shape: ... shape, width, height, thickness, color, filled,
// rotation; image: ... image_path, width, height), then any other field whose value is not
// the empty record's (for example `is_redaction` true, `size`, or the `color` given to a
// picture). Absent `width`, `height` and `size` stay absent, so a record read back from what
// was written equals the original.
//
// Reading takes the known keys and ignores the others; a key that is missing leaves the field
// of the empty record (0, empty text, false, absent). A value of the wrong kind throws
// `RecordFormatError` naming the field.

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "model/annotations.h"

namespace quorel {

// A JSON value that cannot be read as a record (or a list of records); the message says which
// record and which field.
class RecordFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Never throws except std::bad_alloc.
nlohmann::ordered_json annotation_to_json(const Annotation& record);
nlohmann::ordered_json annotations_to_json(const AnnotationList& records);  // a JSON array

// Throws RecordFormatError when `value` is not an object, or when a known key holds a value of
// the wrong kind: texts must be strings, `page` a whole number from 0 to 2147483647, the
// other numbers finite numbers (`width`, `height` and `size` may also be null: absent), and
// `filled` and `is_redaction` booleans.
Annotation annotation_from_json(const nlohmann::json& value);
// A JSON array of record objects; errors name the record's index ("record 2: ...").
AnnotationList annotations_from_json(const nlohmann::json& value);
// Parses UTF-8 JSON text holding an array of records. Throws RecordFormatError for text that
// is not JSON (including ill-formed UTF-8 and numbers out of range) as for the above.
AnnotationList annotations_from_json_text(std::string_view text);

}  // namespace quorel
