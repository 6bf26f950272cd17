/*
 * Reads a whole file as JSON, and writes JSON through a synced temporary file that is renamed over
 * the target.
 */
#include "app/json_file.hpp"


#include "app/files.hpp"

Result<json> readJSON(const std::string& path) {
  auto text = readFile(path);
  if (!text) return fail(text.error());
  // With exceptions off, bad input yields a discarded value instead of a throw.
  json value = json::parse(*text, nullptr, false);
  if (value.is_discarded()) return fail(fmt::format("{}: not valid JSON", path));
  return value;
}

Result<> writeJSON(const std::string& path, const ordered_json& value) {
  std::string text = value.dump(1, ' ', false, ordered_json::error_handler_t::replace);
  std::string tmp = path + ".tmp";
  if (auto r = writeFileSynced(tmp, text); !r) return r;
  return renameFile(tmp, path);
}
