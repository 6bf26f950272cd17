#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "api/http.hpp"
#include "shell/open.hpp"
#include "shell/spawn.hpp"

Result<> openPath(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(fmt::format("stat {}: {}", path, std::strerror(errno)));
  if (S_ISDIR(st.st_mode)) return spawnDetached({"xdg-open", path});
  // Ask the file manager to select the file; without one, open its folder.
  std::string folder = path.substr(0, path.rfind('/'));
  std::string uri = "file://" + escapePath(path);
  for (size_t at; (at = uri.find('\'')) != std::string::npos;) uri.replace(at, 1, "%27");
  auto openFolder = [folder] { return spawnDetached({"xdg-open", folder}); };
  auto shown = spawnDetached({"gdbus", "call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
                        "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItems",
                        "['" + uri + "']", ""},
                       [openFolder](int status) {
                         if (status != 0) (void)openFolder();
                       });
  return shown ? shown : openFolder();
}

void openInBrowser(const std::string& url) { (void)spawnDetached({"xdg-open", url}); }
