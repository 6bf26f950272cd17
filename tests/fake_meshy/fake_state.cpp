/*
 * Implements FakeState's key bookkeeping, bearer-key check and fault consumption, plus the JSON
 * error answer shared by the routes. acceptKey and refuseKey keep a key in one set at most,
 * authorized reads both sets, and takeFault wears a fault down by one use. As the header states,
 * every method expects the caller to hold mu.
 */
#include "fake_meshy/fake_state.hpp"

#include <nlohmann/json.hpp>

namespace fake {

void FakeState::acceptKey(const std::string& key) {
  // Erasing from the other set first means the latest call for a key wins.
  refused.erase(key);
  accepted.insert(key);
}

void FakeState::refuseKey(const std::string& key) {
  accepted.erase(key);
  refused.insert(key);
}

bool FakeState::authorized(const Request& req) const {
  constexpr std::string_view scheme = "Bearer ";
  std::string header = req.header("Authorization");
  // A header of exactly "Bearer " carries no key and is refused, as is any other scheme.
  if (!header.starts_with(scheme) || header.size() == scheme.size()) return false;
  std::string_view key = std::string_view(header).substr(scheme.size());
  if (refused.contains(key)) return false;
  // With no accepted keys, any key not refused passes; after one acceptKey, only accepted keys do.
  return accepted.empty() || accepted.contains(key);
}

std::optional<Fault> FakeState::takeFault(Call call, std::string_view file) {
  auto it = faults.find(call);
  if (it == faults.end()) return std::nullopt;
  Fault f = it->second;
  // A fault tied to one file neither answers nor wears down on downloads of other files.
  if (!f.file.empty() && f.file != file) return std::nullopt;
  // times of zero or less never counts down, so such a fault lasts until cleared; times 1 is
  // erased after this use. f is a copy, so returning it after the erase is fine.
  if (f.times > 0 && --it->second.times == 0) faults.erase(it);
  return f;
}

Response errorAnswer(int status, std::string_view message) {
  Response r;
  r.status = status;
  // An empty message gives an answer with neither body nor Content-Type.
  if (!message.empty()) {
    r.set("Content-Type", "application/json");
    r.body = nlohmann::json{{"message", message}}.dump();
  }
  return r;
}

}  // namespace fake
