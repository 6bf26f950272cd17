#pragma once
// One library entry, as kept in products.json and sent to the page.
#include <cstdint>
#include <string>
#include <vector>

#include "app/json_fields.hpp"
#include "app/timestamp.hpp"

struct Product {
  std::string ID;
  std::string Name;
  Timestamp Created;
  std::string Dir;
  std::vector<std::string> Photos;
  bool High = false;
  std::string TaskID;
  std::string Status;
  int64_t Progress = 0;
  int64_t Queue = 0;
  std::string Error;
  int64_t Credits = 0;
  std::vector<std::string> Shots;
  std::string Video;
  std::string Render;
  std::string RenderErr;

  bool inFlight() const;  // generation still running (sending, queued, working, saving)

  ordered_json toJSON() const;
  // The same object as compact text, without building a JSON tree.
  void appendJSON(std::string& out) const;
  static Result<Product> fromJSON(const json& obj);
};

namespace statusWord {
inline constexpr const char* sending = "sending";
inline constexpr const char* queued = "queued";
inline constexpr const char* working = "working";
inline constexpr const char* saving = "saving";
inline constexpr const char* done = "done";
inline constexpr const char* failed = "failed";
}  // namespace statusWord
