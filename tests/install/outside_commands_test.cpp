// The command lines given to taskkill, PowerShell and cmd on Windows.
#include <gtest/gtest.h>

#include "install/outside_commands.hpp"

// The PID filter keeps taskkill from ending the calling process while it forces every other
// process with that image name to close.
TEST(OutsideCommands, TaskkillSparesTheCurrentProcess) {
  EXPECT_EQ(stopCopiesCommand(4321),
            (std::vector<std::string>{"taskkill", "/F", "/IM", "Zelvori3D.exe", "/FI", "PID ne 4321"}));
}

// The text is wrapped in apostrophes, and every apostrophe-like mark (U+2018 to U+201B) is
// doubled, so the text stays literal. U+201C is left single.
TEST(OutsideCommands, PowerShellLiteralsDoubleEveryQuote) {
  struct Case {
    const char* text;
    const char* literal;
  };
  const Case cases[] = {
      {R"(C:\Users\Ana\Zelvori3D.exe)", R"('C:\Users\Ana\Zelvori3D.exe')"},
      {R"(C:\Users\O'Neil\x)", R"('C:\Users\O''Neil\x')"},
      {"''", "''''''"},
      {"$env:TEMP `n \"x\"", "'$env:TEMP `n \"x\"'"},  // nothing expands between apostrophes
      {"O\u2019Neil", "'O\u2019\u2019Neil'"},         // PowerShell ends strings at these too
      {"\u2018\u201A\u201B", "'\u2018\u2018\u201A\u201A\u201B\u201B'"},
      {"\u201C", "'\u201C'"},  // a double quote mark stays single
      {"", "''"},
  };
  // The source text goes into the failure message to tell the cases apart.
  for (const auto& c : cases) EXPECT_EQ(powershellLiteral(c.text), c.literal) << c.text;
}

// Both scripts begin with the same paths prefix, so removal deletes exactly the two shortcut files
// that creation writes. The target and working folder go through literal quoting, which doubles
// the apostrophe.
TEST(OutsideCommands, ShortcutScriptsShareTheirPaths) {
  InstallPlace place{R"(C:\Users\O'Neil\AppData\Local\Programs\Zelvori3D)",
                     R"(C:\Users\O'Neil\AppData\Local\Programs\Zelvori3D\Zelvori3D.exe)"};
  const std::string paths =
      "$desktop = Join-Path ([Environment]::GetFolderPath('Desktop')) 'Zelvori 3D.lnk'; "
      "$programs = Join-Path ([Environment]::GetFolderPath('Programs')) 'Zelvori 3D.lnk'; ";
  EXPECT_EQ(makeShortcutsScript(place),
            paths +
                "$shell = New-Object -ComObject WScript.Shell; foreach ($path in @($desktop, $programs)) { "
                "$link = $shell.CreateShortcut($path); "
                R"($link.TargetPath = 'C:\Users\O''Neil\AppData\Local\Programs\Zelvori3D\Zelvori3D.exe'; )"
                R"($link.WorkingDirectory = 'C:\Users\O''Neil\AppData\Local\Programs\Zelvori3D'; $link.Save() })");
  EXPECT_EQ(removeShortcutsScript(),
            paths + "Remove-Item -LiteralPath $desktop, $programs -Force -ErrorAction SilentlyContinue");
}

// The ping to the loopback address delays the rmdir. The folder is double-quoted so an "&" stays
// inside it. A folder holding "%" (which cmd would expand) or a double quote (which would end the
// quoted argument) gives no command.
TEST(OutsideCommands, DelayedRemovalRefusesWhatCmdWouldExpand) {
  EXPECT_EQ(delayedRemovalCommand(R"(C:\Users\A & B\AppData\Local\Programs\Zelvori3D)").value(),
            R"(ping -n 3 127.0.0.1 >nul & rmdir /S /Q "C:\Users\A & B\AppData\Local\Programs\Zelvori3D")");
  for (const char* folder : {R"(C:\Users\%USERNAME%\Zelvori3D)", R"(C:\x" & rmdir /S /Q "C:\Users)"})
    EXPECT_FALSE(delayedRemovalCommand(folder)) << folder;
}
