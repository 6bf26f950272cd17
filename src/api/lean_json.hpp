#pragma once
// Reading a JSON body that carries large strings (photos as data URIs)
// without copying them: each long string of plain ASCII stays in the body
// text and the parsed value holds a binary placeholder for it.
#include <optional>
#include <string_view>

#include "app/json_fields.hpp"

class LeanJSON {
 public:
  // The first JSON value of body, which must outlive the result; nullopt when
  // it does not decode.
  static std::optional<LeanJSON> decode(std::string_view body);

  const json& value() const { return value_; }
  // A string's text, long ones straight from the body; nullopt for other types.
  std::optional<std::string_view> text(const json& v) const;

 private:
  std::string_view body_;
  json value_;
};
