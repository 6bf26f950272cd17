/*
 * Writes the files given to Blender. A carried script is chosen by name and written through
 * writePrivateFile. That function puts the bytes in a randomly named temporary file beside the
 * target, limits it to the owner and renames it over the target.
 */
#include "blender/scripts.hpp"

#include <filesystem>
#include <system_error>

#include "app/files.hpp"
#include "app/random.hpp"

Result<> writePrivateFile(const std::string& path, std::string_view data) {
  // The random suffix keeps two launches that write the same path from sharing one temporary file.
  auto suffix = randomHex(4);
  if (!suffix) return fail(suffix.error());
  std::string temp = path + "." + *suffix + ".tmp";
  auto written = writeFile(temp, data);
  std::error_code ec;
  if (written) {
    using std::filesystem::perms;
    std::filesystem::permissions(std::u8string(temp.begin(), temp.end()), perms::owner_read | perms::owner_write, ec);
    if (ec) written = fail(fmt::format("chmod {}: {}", temp, ec.message()));
  }
  if (written) written = renameFile(temp, path);
  // After a failed write, chmod or rename, the temporary file is removed and that step's error is
  // returned.
  if (!written) std::filesystem::remove(std::u8string(temp.begin(), temp.end()), ec);
  return written;
}

Result<std::string> writeBlenderScript(const std::string& dir, std::string_view name) {
  for (const EmbeddedFile& script : blenderScripts()) {
    if (script.path != name) continue;
    std::string path = joinPath(dir, name);
    if (auto r = writePrivateFile(path, script.data()); !r) return fail(r.error());
    return path;
  }
  return fail(fmt::format("no Blender script named {}", name));
}
