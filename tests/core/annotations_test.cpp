/*
 * Checks the annotation model in three parts: the factories with their defaults, copies and size
 * fallbacks; the font tables; and the JSON form. The JSON tests write records out and read them
 * back, then feed in malformed text and compare the error messages. Many expected values are the
 * model's literal defaults, so changing a default there means changing it here too.
 */
#include "model/annotations.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "model/annotation_json.h"
#include "model/constants.h"

using namespace quorel;

namespace {

bool is_v4_uuid(const std::string& id) {
  // The third group must start with 4, the version, and the fourth with 8, 9, a or b, the variant.
  // Only lowercase hex digits pass.
  static const std::regex form(
      "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  return std::regex_match(id, form);
}

}  // namespace

TEST(Annotations, FactoriesFillDefaultsAndFreshIds) {
  const Annotation t1 = create_text_annotation(0);
  const Annotation t2 = create_text_annotation(2);
  EXPECT_TRUE(is_v4_uuid(t1.id)) << t1.id;
  EXPECT_NE(t1.id, t2.id);
  EXPECT_EQ(t2.type, "text");
  EXPECT_EQ(t2.page, 2);
  EXPECT_EQ(t2.x, 50);
  EXPECT_EQ(t2.y, 50);
  EXPECT_EQ(t2.fontsize, 24);
  EXPECT_EQ(t2.color, "#FF0000");
  EXPECT_EQ(t2.font, "helv");
  EXPECT_EQ(t2.text, "Nouveau texte");

  const Annotation s = create_shape_annotation(1, "triangle");
  EXPECT_EQ(s.type, "shape");
  EXPECT_EQ(s.shape, "triangle");
  EXPECT_EQ(s.x, 100);
  EXPECT_EQ(s.width, 100);
  EXPECT_EQ(s.height, 100);
  EXPECT_EQ(s.thickness, 2);
  EXPECT_EQ(s.color, "#0000FF");
  EXPECT_FALSE(s.filled);
  EXPECT_FALSE(s.is_redaction);
  // A new shape carries width and height, so the single size field stays unset and isn't written
  // as a second, competing measure.
  EXPECT_FALSE(s.size.has_value());

  const Annotation img = create_image_annotation(0, 50, 50, "/tmp/a.png", 200, 150);
  EXPECT_EQ(img.type, "image");
  EXPECT_EQ(img.image_path, "/tmp/a.png");
  EXPECT_EQ(img.width, 200);
  EXPECT_EQ(img.height, 150);
  EXPECT_TRUE(img.color.empty());

  // The set drops duplicates, so any repeated id among the thousand would leave it smaller than
  // 1000.
  std::set<std::string> ids;
  for (int i = 0; i < 1000; ++i) ids.insert(new_uuid());
  EXPECT_EQ(ids.size(), 1000u);
}

TEST(Annotations, CensureBoxesFromDefaultsOverridesAndCanvasBoxes) {
  // The box is in canvas units: the page's offset of 20, 20 is taken off and the rest divided by
  // the zoom of 2. So x is (120 - 20) / 2 = 50, y is (70 - 20) / 2 = 25, and the 100 by 20 box
  // becomes 50 by 10.
  const Annotation r = create_redaction_from_bbox(4, 120, 70, 220, 90, {20, 20, 612, 792}, 2.0);
  EXPECT_EQ(r.page, 4);
  EXPECT_EQ(r.type, "shape");
  EXPECT_EQ(r.shape, "rectangle");
  EXPECT_DOUBLE_EQ(r.x, 50);
  EXPECT_DOUBLE_EQ(r.y, 25);
  EXPECT_DOUBLE_EQ(*r.width, 50);
  EXPECT_DOUBLE_EQ(*r.height, 10);
  EXPECT_EQ(r.color, "#000000");
  EXPECT_TRUE(r.filled);
  EXPECT_EQ(r.thickness, 0);
  EXPECT_EQ(r.rotation, 0);
  EXPECT_TRUE(r.is_redaction);

  // The callback's values win over the defaults, so it has to run after they are filled in;
  // without one, the width stays 150.
  const Annotation c = create_censure_annotation(0, 100, 100, [](Annotation& a) {
    a.width = 7;
    a.height = 8;
  });
  EXPECT_EQ(c.width, 7);
  EXPECT_EQ(c.height, 8);
  EXPECT_EQ(create_censure_annotation(0).width, 150);
}

TEST(Annotations, DuplicatesAreIndependentCopiesOnTheTargetPage) {
  Annotation source = create_censure_annotation(3, 100, 100);
  source.rotation = 30;
  const AnnotationList originals{source, create_image_annotation(1, 10, 20, "p.png")};
  const AnnotationList copies = duplicate_annotations(originals, 0);
  ASSERT_EQ(copies.size(), 2u);

  // Starting from the source and changing just id, page and position proves that every other
  // compared field, such as the rotation of 30, is carried over. The default shift is 15 each way,
  // so 100 becomes 115.
  Annotation expected = source;
  expected.id = copies[0].id;
  expected.page = 0;
  expected.x = 115;
  expected.y = 115;
  EXPECT_EQ(copies[0], expected);
  EXPECT_NE(copies[0].id, source.id);
  EXPECT_TRUE(is_v4_uuid(copies[0].id));
  EXPECT_EQ(copies[1].image_path, "p.png");
  EXPECT_EQ(copies[1].x, 25);
  EXPECT_EQ(copies[1].y, 35);
  EXPECT_EQ(originals[0], source);  // the source keeps id, page and position

  // Explicit shifts replace the default on each axis, and may be negative or zero: 100 - 5 = 95,
  // while y stays 100.
  const AnnotationList shifted = duplicate_annotations({source}, 2, -5, 0);
  EXPECT_EQ(shifted[0].x, 95);
  EXPECT_EQ(shifted[0].y, 100);
}

TEST(Annotations, SizeFallbacks) {
  // The first three numbers are the record's optional fields, and w and h are the box expected
  // from them.
  struct Case {
    const char* type;
    std::optional<double> width, height, size;
    double w, h;
  };
  // Each side is settled by itself. A shape uses its own width or height, then size, then 50, so
  // width 30 with size 80 gives 30 by 80. An image skips size and falls back to 100.
  const Case cases[] = {
      {"shape", {}, {}, 80, 80, 80},    {"shape", {}, {}, {}, 50, 50},
      {"shape", 30, {}, 80, 30, 80},    {"shape", 30, 40, 80, 30, 40},
      {"image", {}, {}, {}, 100, 100},  {"image", {}, {}, 80, 100, 100},
      {"image", 200, {}, {}, 200, 100}, {"text", {}, {}, {}, 50, 50},
  };
  for (const Case& c : cases) {
    Annotation a;
    a.type = c.type;
    a.width = c.width;
    a.height = c.height;
    a.size = c.size;
    EXPECT_EQ(box_width(a), c.w) << c.type;
    EXPECT_EQ(box_height(a), c.h) << c.type;
  }
}

TEST(FontTables, LookupsAndFallbacks) {
  EXPECT_EQ(font_key_for_display_name("Times Gras"), "tirob");
  // Unknown names and keys don't fail: they fall back to the helv entry, shown as Arial.
  EXPECT_EQ(font_key_for_display_name("Comic"), "helv");
  EXPECT_EQ(display_name_for_font_key("couri"), "Courier Italique");
  EXPECT_EQ(display_name_for_font_key("zapf"), "Arial");
  EXPECT_EQ(font_face("helvi").style, "italic");
  EXPECT_EQ(font_face("tiro").pdf_font, "Times-Roman");
  const FontFace& unknown = font_face("zapf");
  EXPECT_EQ(unknown.family, "Arial");
  EXPECT_EQ(unknown.style, "normal");
  EXPECT_EQ(unknown.pdf_font, "Helvetica");
  // Every choice has a face of its own.
  std::set<std::string_view> pdf_fonts;
  for (const FontChoice& c : FONT_CHOICES) {
    EXPECT_EQ(font_face(c.key).key, c.key);
    pdf_fonts.insert(font_face(c.key).pdf_font);
  }
  // Nine distinct PDF fonts must come out; two choices sharing one face would shrink the set.
  EXPECT_EQ(pdf_fonts.size(), 9u);
}

// ---- JSON form

TEST(AnnotationJson, RoundTripsEveryKindWithOnlyItsFields) {
  // With width and height cleared, only size describes this shape, which checks that the writer
  // leaves unset fields out.
  Annotation shape_with_size = create_shape_annotation(1, "circle");
  shape_with_size.width.reset();
  shape_with_size.height.reset();
  shape_with_size.size = 80;
  Annotation coloured_image = create_image_annotation(0, 1, 2, "é.png");
  coloured_image.color = "#123456";
  // A type the model doesn't know must survive the round trip with its text intact.
  Annotation other;
  other.id = "x";
  other.type = "sticker";
  other.text = "kept";

  const AnnotationList records{create_text_annotation(0), shape_with_size,
                               create_censure_annotation(2), coloured_image, other};
  const auto j = annotations_to_json(records);
  EXPECT_EQ(annotations_from_json_text(j.dump()), records);

  // Comparing the whole list fixes both which keys a text record has and the order in which they
  // are written.
  std::vector<std::string> keys;
  for (const auto& [k, v] : j[0].items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "type", "page", "x", "y", "fontsize", "color",
                                            "font", "text"}));
  EXPECT_FALSE(j[1].contains("width"));
  EXPECT_EQ(j[1]["size"], 80);
  EXPECT_EQ(j[2]["is_redaction"], true);
  EXPECT_FALSE(j[3].contains("rotation"));
  EXPECT_EQ(j[3]["color"], "#123456");
  EXPECT_EQ(j[4]["text"], "kept");
  EXPECT_FALSE(j[4].contains("font"));
}

TEST(AnnotationJson, IgnoresUnknownKeysAndKeepsMissingFieldsEmpty) {
  // An explicit null for width reads the same as a missing key, and the unknown key "future" is
  // skipped without an error.
  const Annotation a = annotation_from_json(nlohmann::json::parse(
      R"({"type":"shape","shape":"line","width":null,"x":3.5,"page":2,"future":[1,2]})"));
  EXPECT_EQ(a.type, "shape");
  EXPECT_EQ(a.page, 2);
  EXPECT_EQ(a.x, 3.5);
  EXPECT_FALSE(a.width.has_value());
  EXPECT_TRUE(a.id.empty());
}

TEST(AnnotationJson, RejectsWrongKindsWithTheFieldName) {
  struct Case {
    const char* json;
    const char* message_part;
  };
  // The record number in a message counts from 0. The page 4294967296 is 2^32, one more than 32
  // bits can hold, and 1e400 is beyond the range of a double, so the parser itself rejects it. The
  // byte \xff is never valid in UTF-8.
  const Case cases[] = {
      {R"([{"x":"12"}])", R"(record 0: field "x" must be a number, not a string)"},
      {R"([{}, {"page":1.5}])", R"(record 1: field "page" must be a whole number)"},
      {R"([{"page":-1}])", R"(field "page")"},
      {R"([{"page":4294967296}])", R"(field "page")"},
      {R"([{"filled":1}])", R"(field "filled" must be true or false, not a number)"},
      {R"([{"text":null}])", R"(field "text" must be a string, not a null)"},
      {R"([{"size":true}])", R"(field "size" must be a number, not a boolean)"},
      {R"([[1]])", "record 0: a record must be a JSON object, not an array"},
      {R"({"id":"a"})", "a list of records must be a JSON array, not an object"},
      {R"([{"x":1e400}])", "not a valid JSON text"},
      {"[{\"text\":\"\xff\"}]", "not a valid JSON text"},
      {"[{", "not a valid JSON text"},
  };
  for (const Case& c : cases) {
    try {
      annotations_from_json_text(c.json);
      // Reached only if nothing was thrown. An exception of another type passes the handler below
      // and fails the test as well.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const RecordFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos)
          << c.json << " → " << e.what();
    }
  }
  // JSON text has no way to write NaN, so the value is built directly to reach this check.
  EXPECT_THROW(annotation_from_json(nlohmann::json{{"x", std::nan("")}}), RecordFormatError);
  // A page built in code is stored as a signed integer, while the parser stores 7 as unsigned;
  // both must be accepted.
  EXPECT_EQ(annotation_from_json(nlohmann::json{{"page", 7}}).page, 7);
}
