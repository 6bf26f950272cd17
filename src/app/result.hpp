#pragma once
// The one error type of the program: a message with its wrapped cause, and
// the few facts callers test (a Meshy HTTP status, a cancellation).
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>

struct Error {
  enum class Kind { plain, meshy, cancelled };

  std::string message;                 // whole text, outer context first
  std::shared_ptr<const Error> cause;  // the error this one wraps, if any
  Kind kind = Kind::plain;
  int status = 0;  // HTTP status of a refused Meshy call (kind meshy)

  Error() = default;
  explicit Error(std::string text, Kind k = Kind::plain, int httpStatus = 0)
      : message(std::move(text)), kind(k), status(httpStatus) {}

  // "context: cause" keeping the cause, its kind and status.
  static Error wrap(std::string_view context, Error inner) {
    Error outer(std::string(context) + inner.message, inner.kind, inner.status);
    outer.cause = std::make_shared<const Error>(std::move(inner));
    return outer;
  }

  const std::string& text() const { return message; }
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string text) { return std::unexpected(Error(std::move(text))); }
inline std::unexpected<Error> fail(Error e) { return std::unexpected(std::move(e)); }

template <>
struct fmt::formatter<Error> : fmt::formatter<std::string_view> {
  auto format(const Error& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message, ctx);
  }
};
