#include "api/lean_json.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr size_t longString = 4096;

struct Span {
  size_t ordinal;   // among all string literals of the body, from 0
  size_t at, size;  // of its content in the body
};

struct Cut {
  std::string skeleton;     // the body without the contents of spans
  std::vector<Span> spans;  // in body order
};

// Whether any of the 8 bytes at p is a quote, a backslash, a control byte or
// one outside printable ASCII; photos are scanned a word at a time.
bool endsPlainRun(const char* p) {
  constexpr uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  uint64_t w;
  std::memcpy(&w, p, 8);
  auto below = [&](uint64_t v, uint64_t n) { return (v - ones * n) & ~v & highs; };
  return (below(w ^ (ones * '"'), 1) | below(w ^ (ones * '\\'), 1) | below(w, 0x20) | ((w + ones) | w) & highs) != 0;
}

// Cuts out the long string literals that hold only printable ASCII without
// escapes. The parser reads every other byte as before and takes each cut
// literal for a valid (empty) string, as it would have taken it whole, so its
// verdict on the body is unchanged.
Cut cutLongStrings(std::string_view body) {
  Cut cut;
  size_t i = 0, copied = 0, ordinal = 0;
  while ((i = body.find('"', i)) != std::string_view::npos) {
    size_t start = ++i;
    bool plain = true;
    while (i < body.size()) {
      if (plain && i + 8 <= body.size() && !endsPlainRun(body.data() + i)) {
        i += 8;
        continue;
      }
      char c = body[i];
      if (c == '"') break;
      if (c == '\\') {
        plain = false;
        i++;
      } else if (c < 0x20 || c > 0x7E) {
        plain = false;
      }
      i++;
    }
    if (i >= body.size()) break;  // not closed: the parser refuses it
    if (plain && i - start >= longString) {
      cut.skeleton.append(body.substr(copied, start - copied));
      copied = i;
      cut.spans.push_back({ordinal, start, i - start});
    }
    ordinal++;
    i++;
  }
  cut.skeleton.append(body.substr(copied));
  return cut;
}

// Builds the value from the skeleton. Keys and strings arrive in body order,
// one event per literal, so the literal's ordinal tells a cut one: its key is
// restored, its string value becomes a placeholder naming the span.
class Restorer : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  Restorer(json& out, std::string_view body, const std::vector<Span>& spans)
      : json_sax_dom_parser(out, false), body_(body), spans_(spans) {}

  bool key(std::string& val) {
    if (const Span* s = cutHere()) val = std::string(body_.substr(s->at, s->size));
    return json_sax_dom_parser::key(val);
  }

  bool string(std::string& val) {
    const Span* s = cutHere();
    if (!s) return json_sax_dom_parser::string(val);
    json::binary_t placeholder(std::vector<uint8_t>(2 * sizeof(size_t)));
    std::memcpy(placeholder.data(), &s->at, sizeof(size_t));
    std::memcpy(placeholder.data() + sizeof(size_t), &s->size, sizeof(size_t));
    return json_sax_dom_parser::binary(placeholder);
  }

 private:
  const Span* cutHere() {
    size_t ordinal = literals_++;
    if (next_ < spans_.size() && spans_[next_].ordinal == ordinal) return &spans_[next_++];
    return nullptr;
  }

  std::string_view body_;
  const std::vector<Span>& spans_;
  size_t literals_ = 0, next_ = 0;
};
}  // namespace

std::optional<LeanJSON> LeanJSON::decode(std::string_view body) {
  Cut cut = cutLongStrings(body);
  LeanJSON out;
  out.body_ = body;
  Restorer sax(out.value_, body, cut.spans);
  if (!json::sax_parse(cut.skeleton, &sax, json::input_format_t::json, false)) return std::nullopt;
  return out;
}

std::optional<std::string_view> LeanJSON::text(const json& v) const {
  if (v.is_string()) return std::string_view(v.get_ref<const std::string&>());
  if (!v.is_binary() || v.get_binary().size() != 2 * sizeof(size_t)) return std::nullopt;
  size_t at, size;
  std::memcpy(&at, v.get_binary().data(), sizeof(size_t));
  std::memcpy(&size, v.get_binary().data() + sizeof(size_t), sizeof(size_t));
  return body_.substr(at, size);
}
