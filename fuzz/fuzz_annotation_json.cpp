// Fuzzes the annotation-record JSON reader with arbitrary text: it either gives records or
// throws RecordFormatError (nothing else, never a crash), and the records it gives survive
// being written and read back unchanged.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "fuzz_support.h"
#include "model/annotation_json.h"
#include "model/annotations.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)fuzz::scratch_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  quorel::AnnotationList records;
  try {
    records = quorel::annotations_from_json_text(input);
  } catch (const quorel::RecordFormatError& e) {
    FUZZ_CHECK(*e.what() != '\0');
    // A single record object, as a caller holding one parsed value would read it.
    const auto value = nlohmann::json::parse(input, nullptr, false);
    if (value.is_object()) {
      try {
        const quorel::Annotation one = quorel::annotation_from_json(value);
        FUZZ_CHECK(quorel::annotation_from_json(quorel::annotation_to_json(one)) == one);
      } catch (const quorel::RecordFormatError&) {
      }
    }
    return 0;
  }

  // Written and read back, every record is what it was.
  const std::string text = quorel::annotations_to_json(records).dump();
  FUZZ_CHECK(quorel::annotations_from_json_text(text) == records);

  // The size readers take whatever the record holds.
  for (const quorel::Annotation& a : records) {
    (void)quorel::box_width(a);
    (void)quorel::box_height(a);
  }
  return 0;
}
