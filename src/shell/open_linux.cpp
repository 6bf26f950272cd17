#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "api/http.hpp"
#include "shell/open.hpp"
#include "shell/spawn.hpp"

namespace {
// The file URI of an absolute path, fit to stand inside a quoted GVariant
// text: escapePath leaves the quote alone, so it is escaped here.
std::string fileURI(const std::string& path) {
  std::string uri = "file://" + escapePath(path);
  for (size_t at; (at = uri.find('\'')) != std::string::npos;) uri.replace(at, 1, "%27");
  return uri;
}
}  // namespace

Result<> openPath(const std::string& given) {
  struct stat st {};
  if (::stat(given.c_str(), &st) != 0) return fail(fmt::format("stat {}: {}", given, std::strerror(errno)));
  // Absolute, so that neither a URI nor a folder is taken from a bare name
  // and no argument can start with '-'.
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(given, ec);
  if (ec) return fail(fmt::format("open {}: {}", given, ec.message()));
  if (S_ISDIR(st.st_mode)) return spawnDetached({"xdg-open", path.string()});
  // Ask the file manager to select the file; without one, open its folder.
  auto openFolder = [folder = path.parent_path().string()] { return spawnDetached({"xdg-open", folder}); };
  auto shown = spawnDetached({"gdbus", "call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
                              "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItems",
                              "['" + fileURI(path.string()) + "']", ""},
                             [openFolder](int status) {
                               if (status != 0) (void)openFolder();
                             });
  return shown ? shown : openFolder();
}

void openInBrowser(const std::string& url) { (void)spawnDetached({"xdg-open", url}); }
