/*
 * Sends recovery copies through recovery_to_json and recovery_from_json and expects equal copies
 * back, then gives the reader JSON that it has to refuse by throwing. The three copies differ in
 * which of the editor, from_modify and modify parts they fill, so absent parts are covered as well
 * as present ones.
 */
#include "model/recovery.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "model/annotations.h"

using quorel::RecoveryCopy;

// What is written is read back as it was; what is not such a copy is refused whole.
TEST(Recovery, CopiesRoundTripAndMalformedOnesAreRefused) {
  quorel::Annotation text = quorel::create_text_annotation(1);
  quorel::Annotation box = quorel::create_shape_annotation(0, "rectangle", 10, 20);
  box.is_redaction = true;
  // The first path has non-ASCII letters, and the second file keeps an empty page list. That list
  // has to come back empty; an entry without pages_to_keep is refused below.
  const RecoveryCopy copy{
      .editor = RecoveryCopy::Editor{{"/d/Жук.pdf", "ab12"}, {text, box}},
      .modify = {{{"/d/a.pdf", "cd34"}, {0, 2}}, {{"/d/b.pdf", "ef56"}, {}}},
  };
  EXPECT_EQ(quorel::recovery_from_json(nlohmann::json(quorel::recovery_to_json(copy))), copy);
  // Each turn pairs a page with an angle. Page 4 is turned although only page 1 is kept, so a turn
  // need not name a kept page.
  const RecoveryCopy only_list{.modify = {{{"/d/a.pdf", "cd34"}, {1}, {{1, 90}, {4, 270}}}}};
  const RecoveryCopy from_list{
      .editor = std::nullopt,
      .from_modify = RecoveryCopy::FromModify{{{{"/d/a.pdf", "cd34"}, {0, 1}, {{0, 180}}}}, {box}},
      .modify = {{{"/d/a.pdf", "cd34"}, {0, 1}}}};
  EXPECT_EQ(quorel::recovery_from_json(nlohmann::json(quorel::recovery_to_json(from_list))),
            from_list);
  EXPECT_EQ(quorel::recovery_from_json(nlohmann::json(quorel::recovery_to_json(only_list))),
            only_list);

  // A new entry must be valid JSON: the parse runs inside the expectation, so its own exception
  // would pass for a refusal by the reader.
  for (const char* bad : {
           R"([])",
           R"({"modify": []})",
           R"({"version": 2, "modify": []})",
           R"({"version": 1, "editor": {"file": {"path": "/a.pdf", "checksum": "x"}}})",
           R"({"version": 1, "editor": {"file": {"path": "", "checksum": "x"}, "records": []}})",
           R"({"version": 1, "modify": {"a": 1}})",
           R"({"version": 1, "from_modify": {"made_from": [], "records": []}})",
           R"({"version": 1, "from_modify": {"records": []}})",
           R"({"version": 1, "modify": [{"file": {"path": "/a", "checksum": "x"}}]})",
           R"({"version": 1, "modify": [{"file": {"path": "/a", "checksum": "x"},
               "pages_to_keep": [-1]}]})",
           R"({"version": 1, "modify": [{"file": {"path": "/a", "checksum": "x"},
               "pages_to_keep": [1.5]}]})",
           R"({"version": 1, "modify": [{"file": {"path": "/a", "checksum": "x"},
               "pages_to_keep": [1], "turns": [[1, 45]]}]})",
           R"({"version": 1, "modify": [{"file": {"path": "/a", "checksum": "x"},
               "pages_to_keep": [1], "turns": [[-1, 90]]}]})",
           R"({"version": 1, "modify": [{"file": {"path": "/a", "checksum": "x"},
               "pages_to_keep": [1], "turns": {"1": 90}}]})",
           R"({"version": 1, "editor": {"file": {"path": "/a", "checksum": "x"},
               "records": [{"type": "text", "page": "one"}]}})",
       }) {
    EXPECT_ANY_THROW(quorel::recovery_from_json(nlohmann::json::parse(bad))) << bad;
  }
}
