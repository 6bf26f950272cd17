/*
 * Builds the launcher file. The program path is quoted as an Exec argument and then escaped again
 * as a string value, because Exec values are read under both rules.
 */
#include "install/desktop_entry_linux.hpp"

#include <fmt/format.h>

std::string execArgument(std::string_view argument) {
  std::string out = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    // Doubling gives "%%", which stands for a literal percent sign rather than a field code.
    if (c == '%') out += '%';  // field codes begin with %
    out += c;
  }
  return out + '"';
}

std::string desktopValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  // Spaces at the start of a value would be dropped, so a leading space is written as "\s".
  if (out.starts_with(' ')) out.replace(0, 1, "\\s");
  return out;
}

std::string desktopEntry(const std::string& program, const std::string& icon) {
  // Order matters here. A backslash in the path becomes "\\" after execArgument, and desktopValue
  // then doubles each of those, giving four.
  std::string exec = desktopValue(execArgument(program));
  return fmt::format(
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Zelvori 3D\n"
      "Exec={0}\n"
      "Icon={1}\n"
      "Terminal=false\n"
      "Categories=Graphics;3DGraphics;\n"
      "StartupWMClass=webview\n"
      "Actions=uninstall;\n"
      "\n"
      "[Desktop Action uninstall]\n"
      "Name=Uninstall Zelvori 3D\n"
      "Name[ar]=إزالة Zelvori 3D\n"
      "Exec={0} --uninstall\n",
      exec, desktopValue(icon));
}
