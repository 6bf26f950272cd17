/*
 * Builds the texts passed to Windows programs: taskkill arguments, PowerShell scripts for the
 * shortcuts and a cmd line for delayed removal. Paths reach PowerShell only as single-quoted
 * literals. They reach cmd only after characters that cmd would act on have been refused.
 */
#include "install/outside_commands.hpp"

#include <fmt/format.h>

namespace {
constexpr std::string_view shortcutPaths =
    "$desktop = Join-Path ([Environment]::GetFolderPath('Desktop')) 'Zelvori 3D.lnk'; "
    "$programs = Join-Path ([Environment]::GetFolderPath('Programs')) 'Zelvori 3D.lnk'; ";
}  // namespace

std::vector<std::string> stopCopiesCommand(unsigned long pid) {
  // The filter excludes this process by its id, so only other copies are ended.
  return {"taskkill", "/F", "/IM", "Zelvori3D.exe", "/FI", fmt::format("PID ne {}", pid)};
}

std::string powershellLiteral(std::string_view text) {
  // PowerShell also ends a single-quoted string at the typographic single
  // quotes U+2018 to U+201B; each quote is doubled, as PowerShell's own
  // escaping does.
  std::string out = "'";
  for (size_t i = 0; i < text.size(); i++) {
    // The three-byte form E2 80 followed by 98 to 9B is checked in full, so a cut-off sequence at
    // the end is copied as plain bytes. For example, the quote ’ (E2 80 99) is written twice.
    bool typographic = text.substr(i, 2) == "\xE2\x80" && i + 2 < text.size() &&
                       static_cast<unsigned char>(text[i + 2]) >= 0x98 && static_cast<unsigned char>(text[i + 2]) <= 0x9B;
    if (typographic) {
      out.append(text.substr(i, 3)).append(text.substr(i, 3));
      // Skips the two following bytes, which were already copied.
      i += 2;
      continue;
    }
    if (text[i] == '\'') out += '\'';
    out += text[i];
  }
  return out + "'";
}

// Both scripts start from the same two shortcut paths. Each shortcut targets the program and uses
// the install folder as its working directory. The doubled braces are fmt's escape for literal
// braces.
std::string makeShortcutsScript(const InstallPlace& place) {
  return fmt::format(
      "{}$shell = New-Object -ComObject WScript.Shell; "
      "foreach ($path in @($desktop, $programs)) {{ "
      "$link = $shell.CreateShortcut($path); $link.TargetPath = {}; $link.WorkingDirectory = {}; $link.Save() }}",
      shortcutPaths, powershellLiteral(place.program), powershellLiteral(place.folder));
}

std::string removeShortcutsScript() {
  return fmt::format("{}Remove-Item -LiteralPath $desktop, $programs -Force -ErrorAction SilentlyContinue",
                     shortcutPaths);
}

Result<std::string> delayedRemovalCommand(const std::string& folder) {
  // cmd expands %NAME% even between quotes, which could make rmdir remove
  // another folder.
  if (folder.find_first_of("%\"") != std::string::npos) return fail("cannot pass to cmd: " + folder);
  // ping sends three echoes about a second apart, which gives the wait of about two seconds. The
  // "&" runs rmdir whatever ping returns.
  return fmt::format("ping -n 3 127.0.0.1 >nul & rmdir /S /Q \"{}\"", folder);
}
