/*
 * Converts annotation records to and from JSON, driven by one table that pairs each JSON name with
 * a pointer to a struct member. Writing puts the fields of the record's kind first, in a fixed
 * order, then any other field that differs from its default. Reading walks the same table, checks
 * each value against the member's type and leaves missing fields at their defaults. Bad input is
 * reported as a RecordFormatError whose message gathers the field name and the record's index on
 * the way up.
 */
#include "model/annotation_json.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>

namespace quorel {

namespace {

using Member = std::variant<std::string Annotation::*, double Annotation::*, int Annotation::*,
                            bool Annotation::*, std::optional<double> Annotation::*>;

// The member pointer's type, held in the variant, decides how the field is written and which JSON
// values are accepted for it. A new field of a type already in the variant needs only a table row,
// plus a place in the lists below if its kind should write it regularly.
struct Field {
  std::string_view name;
  Member member;
};

// Every field of the record, in the order of the struct.
const std::array<Field, 18> FIELDS{{
    {"id", &Annotation::id},
    {"type", &Annotation::type},
    {"page", &Annotation::page},
    {"x", &Annotation::x},
    {"y", &Annotation::y},
    {"text", &Annotation::text},
    {"font", &Annotation::font},
    {"fontsize", &Annotation::fontsize},
    {"color", &Annotation::color},
    {"shape", &Annotation::shape},
    {"width", &Annotation::width},
    {"height", &Annotation::height},
    {"size", &Annotation::size},
    {"thickness", &Annotation::thickness},
    {"filled", &Annotation::filled},
    {"rotation", &Annotation::rotation},
    {"is_redaction", &Annotation::is_redaction},
    {"image_path", &Annotation::image_path},
}};

// Throws a logic_error, not a format error, because a miss means that a list below names something
// the table lacks. That is a mistake in the code, not in the input.
const Field& field(std::string_view name) {
  for (const Field& f : FIELDS)
    if (f.name == name) return f;
  throw std::logic_error("no record field " + std::string(name));
}

// The fields of each kind, in the order in which the factories fill them.
constexpr std::array<std::string_view, 9> TEXT_FIELDS{"id",       "type",  "page", "x",   "y",
                                                      "fontsize", "color", "font", "text"};
// Changing the order of names here changes the order of keys in the output.
constexpr std::array<std::string_view, 12> SHAPE_FIELDS{"id",        "type",  "page",   "x",
                                                        "y",         "shape", "width",  "height",
                                                        "thickness", "color", "filled", "rotation"};
constexpr std::array<std::string_view, 8> IMAGE_FIELDS{"id", "type",       "page",  "x",
                                                       "y",  "image_path", "width", "height"};
constexpr std::array<std::string_view, 5> COMMON_FIELDS{"id", "type", "page", "x", "y"};

// Joins several lambdas into one visitor for std::visit. Where a lambda with an exact parameter
// type and a generic one both fit, the exact one wins; put() relies on this to treat optionals
// apart from the rest.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Writes the field unless it is an absent optional.
void put(nlohmann::ordered_json& out, const Annotation& a, const Field& f) {
  std::visit(Overloaded{[&](std::optional<double> Annotation::*m) {
                          if ((a.*m).has_value()) out[std::string(f.name)] = *(a.*m);
                        },
                        [&](auto m) { out[std::string(f.name)] = a.*m; }},
             f.member);
}

bool is_default(const Annotation& a, const Field& f) {
  // Compares with a default-constructed record, so a changed default in the struct also changes
  // which extra fields are written.
  static const Annotation empty;
  return std::visit([&](auto m) { return a.*m == empty.*m; }, f.member);
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::string_view n : names)
    if (n == name) return true;
  return false;
}

std::string kind_name(const nlohmann::json& v) {
  if (v.is_number()) return "a number";
  const std::string name = v.type_name();  // "object", "array", "string", "boolean", "null"
  // Picks the article by first letter for use in messages: "an array", "an object", but "a string"
  // and "a boolean".
  return (name[0] == 'a' || name[0] == 'o' ? "an " : "a ") + name;
}

// Never returns, which is why read_page() can end with this call and no return value.
[[noreturn]] void wrong_kind(std::string_view name, const char* wanted, const nlohmann::json& v) {
  throw RecordFormatError("field \"" + std::string(name) + "\" must be " + wanted + ", not " +
                          kind_name(v));
}

double read_number(std::string_view name, const nlohmann::json& v) {
  if (!v.is_number()) wrong_kind(name, "a number", v);
  const double d = v.get<double>();
  // JSON text has no infinity or NaN, but a JSON value built in memory can hold them.
  if (!std::isfinite(d)) wrong_kind(name, "a finite number", v);
  return d;
}

int read_page(std::string_view name, const nlohmann::json& v) {
  constexpr std::int64_t max = std::numeric_limits<int>::max();
  // Unsigned values are tested first because the library counts them as integers too, and one
  // above the signed 64-bit range would turn negative if read as signed. 2147483647 passes and
  // 2147483648 is refused. A number stored as floating point, such as 3.0, matches neither branch
  // and is refused as well.
  if (v.is_number_unsigned()) {
    if (v.get<std::uint64_t>() <= static_cast<std::uint64_t>(max)) return v.get<int>();
  } else if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i >= 0 && i <= max) return static_cast<int>(i);
  }
  wrong_kind(name, "a whole number from 0 to 2147483647", v);
}

// Each check comes before the assignment, so a refused value leaves its member as it was. Null is
// accepted just for optional members, where it means absent; elsewhere it is an error.
void read(Annotation& a, const Field& f, const nlohmann::json& v) {
  std::visit(Overloaded{[&](std::string Annotation::*m) {
                          if (!v.is_string()) wrong_kind(f.name, "a string", v);
                          a.*m = v.get<std::string>();
                        },
                        [&](double Annotation::*m) { a.*m = read_number(f.name, v); },
                        [&](int Annotation::*m) { a.*m = read_page(f.name, v); },
                        [&](bool Annotation::*m) {
                          if (!v.is_boolean()) wrong_kind(f.name, "true or false", v);
                          a.*m = v.get<bool>();
                        },
                        [&](std::optional<double> Annotation::*m) {
                          if (v.is_null())
                            a.*m = std::nullopt;
                          else
                            a.*m = read_number(f.name, v);
                        }},
             f.member);
}

}  // namespace

nlohmann::ordered_json annotation_to_json(const Annotation& record) {
  // Must choose the same list as the writing branches below. If the two differed, a field could be
  // left out or be put in the wrong place.
  auto own = [&](std::string_view name) {
    if (record.type == "text") return contains(TEXT_FIELDS, name);
    if (record.type == "shape") return contains(SHAPE_FIELDS, name);
    if (record.type == "image") return contains(IMAGE_FIELDS, name);
    return contains(COMMON_FIELDS, name);
  };
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  auto write_names = [&](const auto& names) {
    for (std::string_view name : names) put(out, record, field(name));
  };
  if (record.type == "text")
    write_names(TEXT_FIELDS);
  else if (record.type == "shape")
    write_names(SHAPE_FIELDS);
  else if (record.type == "image")
    write_names(IMAGE_FIELDS);
  else
    write_names(COMMON_FIELDS);
  // Keeps values that the record's kind does not normally use: a text record with a non-default
  // "filled" gets that key after its own fields. A default value can be left out here, since the
  // reader starts from the same defaults. An unknown type writes the common fields and then
  // whatever else is set.
  for (const Field& f : FIELDS)
    if (!own(f.name) && !is_default(record, f)) put(out, record, f);
  return out;
}

nlohmann::ordered_json annotations_to_json(const AnnotationList& records) {
  // Starting from an array makes an empty list come out as [] and not as null.
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const Annotation& a : records) out.push_back(annotation_to_json(a));
  return out;
}

Annotation annotation_from_json(const nlohmann::json& value) {
  if (!value.is_object())
    throw RecordFormatError("a record must be a JSON object, not " + kind_name(value));
  Annotation a;
  // The loop goes over known fields, not over the object's keys, so unknown keys are ignored. The
  // type text is not checked against the known kinds, and no field is required.
  for (const Field& f : FIELDS) {
    const auto it = value.find(f.name);
    if (it != value.end()) read(a, f, *it);
  }
  return a;
}

AnnotationList annotations_from_json(const nlohmann::json& value) {
  if (!value.is_array())
    throw RecordFormatError("a list of records must be a JSON array, not " + kind_name(value));
  AnnotationList records;
  records.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    try {
      records.push_back(annotation_from_json(value[i]));
    } catch (const RecordFormatError& e) {
      // The index counts from zero, so a message starting with "record 2: " is about the third
      // element. One bad record rejects the whole list; those read before it are dropped with the
      // local vector.
      throw RecordFormatError("record " + std::to_string(i) + ": " + e.what());
    }
  }
  return records;
}

AnnotationList annotations_from_json_text(std::string_view text) {
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // Parser errors are turned into the same exception type as wrong fields, so a caller can
    // handle both with one catch. Extra text after the JSON value is a parse error too.
    throw RecordFormatError(std::string("not a valid JSON text: ") + e.what());
  }
  return annotations_from_json(value);
}

}  // namespace quorel
