/*
 * Reads typed members from nlohmann::json objects and reports type errors that name the member. It
 * also produces compact output and parses just the first JSON value of a text.
 */
#include "app/json_fields.hpp"

#include "app/text.hpp"

namespace {
std::unexpected<Error> typeError(std::string_view name, const json& v, std::string_view want) {
  return fail(fmt::format("member \"{}\": cannot use {} as {}", name, v.type_name(), want));
}
}  // namespace

const json* member(const json& obj, std::string_view name) {
  if (!obj.is_object()) return nullptr;
  // The exact name is tried first. Failing that, the first member in iteration order that matches
  // under equalFold wins.
  if (auto it = obj.find(name); it != obj.end()) return &*it;
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (equalFold(it.key(), name)) return &*it;
  return nullptr;
}

Result<> readField(const json& obj, std::string_view name, std::string& out) {
  const json* v = member(obj, name);
  if (!v || v->is_null()) return {};
  if (!v->is_string()) return typeError(name, *v, "a string");
  out = v->get<std::string>();
  return {};
}

Result<> readField(const json& obj, std::string_view name, int64_t& out) {
  const json* v = member(obj, name);
  if (!v || v->is_null()) return {};
  // Floats are rejected, and so are unsigned values above INT64_MAX, so 1.5 or 2^63 gives a type
  // error instead of a truncated or wrapped value.
  if (v->is_number_integer() && !(v->is_number_unsigned() && v->get<uint64_t>() > uint64_t(INT64_MAX))) {
    out = v->get<int64_t>();
    return {};
  }
  return typeError(name, *v, "an integer");
}

Result<> readField(const json& obj, std::string_view name, bool& out) {
  const json* v = member(obj, name);
  if (!v || v->is_null()) return {};
  if (!v->is_boolean()) return typeError(name, *v, "a boolean");
  out = v->get<bool>();
  return {};
}

Result<> readField(const json& obj, std::string_view name, std::vector<std::string>& out) {
  const json* v = member(obj, name);
  // Unlike the scalar overloads, null clears the list. Items are gathered in a temporary, so a
  // non-string item leaves out unchanged.
  if (!v) return {};
  if (v->is_null()) {
    out.clear();
    return {};
  }
  if (!v->is_array()) return typeError(name, *v, "a list");
  std::vector<std::string> items;
  for (const json& item : *v) {
    if (!item.is_string()) return typeError(name, item, "a string");
    items.push_back(item.get<std::string>());
  }
  out = std::move(items);
  return {};
}

std::string compactJSON(const ordered_json& value) {
  // Indent -1 gives single-line output, and replace turns invalid UTF-8 into U+FFFD instead of
  // throwing.
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string compactJSON(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<json> decodeFirstJSON(std::string_view text) {
  json out;
  nlohmann::detail::json_sax_dom_parser<json> sax(out, false);
  // The last argument switches off strict mode, so text after the first value does not fail the
  // parse.
  if (!json::sax_parse(text, &sax, json::input_format_t::json, false)) return std::nullopt;
  return out;
}
