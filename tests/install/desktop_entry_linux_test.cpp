// Launchers are written so that GLib, which desktops use to start them,
// reads back exactly the installed program's path.
#include <gtest/gtest.h>

#include <gio/gdesktopappinfo.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/files.hpp"
#include "install/desktop_entry_linux.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

// Each path must come out of execArgument and desktopValue exactly as given. That means wrapped in
// double quotes, with quote, dollar, backquote and backslash escaped by a backslash that
// desktopValue then doubles. Percent signs are doubled, and newline and tab become \n and \t.
// Characters such as ; & | < > * ? # ( ) ~ and ' pass through unchanged.
TEST(DesktopEntry, ExecArgumentsAreQuotedAndValuesEscaped) {
  struct Case {
    const char* path;
    const char* exec;  // as it stands in the file
  };
  const Case cases[] = {
      {"/home/ana/.local/lib/zelvori3d/zelvori3d", R"("/home/ana/.local/lib/zelvori3d/zelvori3d")"},
      {"/home/a b/x", R"("/home/a b/x")"},
      {R"(/home/"q"/x)", R"("/home/\\"q\\"/x")"},
      {"/home/$HOME`id`/x", R"("/home/\\$HOME\\`id\\`/x")"},
      {R"(/home/back\slash/x)", R"("/home/back\\\\slash/x")"},
      {"/home/100%/%u", R"("/home/100%%/%%u")"},
      {"/home/it's;&|<>*?#()~/x", R"("/home/it's;&|<>*?#()~/x")"},
      {"/home/line\nbreak\ttab/x", R"("/home/line\nbreak\ttab/x")"},
  };
  for (const auto& c : cases) EXPECT_EQ(desktopValue(execArgument(c.path)), c.exec) << c.path;
  // A leading space is written as \s.
  EXPECT_EQ(desktopValue(" lead"), "\\slead");
}

namespace {
// A stand-in program that writes the arguments it was started with.
struct Recorder {
  TempDir dir;
  std::string program, output;
  explicit Recorder(const std::string& folderName) {
    std::string folder = dir / folderName;
    fs::create_directories(folder);
    program = folder + "/zelvori3d";
    output = dir / "argv";
    // The script writes $0 and each argument on its own line into the file named by the
    // environment variable set below. A launch with no arguments therefore records just the
    // program path.
    EXPECT_TRUE(writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$ZELVORI_ARGV\"\n"));
    // owner_all makes the script executable, which the launch requires.
    fs::permissions(program, fs::perms::owner_all);
    ::setenv("ZELVORI_ARGV", output.c_str(), 1);
  }
  std::string launched(GDesktopAppInfo* info) {
    GPid pid = 0;
    GError* error = nullptr;
    // The callback stores the child's pid. G_SPAWN_DO_NOT_REAP_CHILD leaves the child for waitpid,
    // so the output file is complete before it is read.
    auto keep = [](GDesktopAppInfo*, GPid p, gpointer to) { *static_cast<GPid*>(to) = p; };
    gboolean ok = g_desktop_app_info_launch_uris_as_manager(info, nullptr, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                                            nullptr, keep, &pid, &error);
    EXPECT_TRUE(ok) << (error ? error->message : "");
    if (error) g_error_free(error);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    std::ifstream in(output);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Copies the uninstall action's Exec value into a minimal new entry, so the action can be launched
// through Recorder::launched like a program. Both key files are freed, and the caller owns the
// returned info.
GDesktopAppInfo* actionAsEntry(const std::string& file) {
  GKeyFile* original = g_key_file_new();
  EXPECT_TRUE(g_key_file_load_from_file(original, file.c_str(), G_KEY_FILE_NONE, nullptr));
  gchar* exec = g_key_file_get_string(original, "Desktop Action uninstall", "Exec", nullptr);
  GKeyFile* entry = g_key_file_new();
  g_key_file_set_string(entry, "Desktop Entry", "Type", "Application");
  g_key_file_set_string(entry, "Desktop Entry", "Name", "action");
  g_key_file_set_string(entry, "Desktop Entry", "Exec", exec);
  GDesktopAppInfo* info = g_desktop_app_info_new_from_keyfile(entry);
  g_free(exec);
  g_key_file_free(entry);
  g_key_file_free(original);
  return info;
}
}  // namespace

// Not with a "%" in the path: GLib looks for the program before it turns the
// required "%%" back into "%".
TEST(DesktopEntry, GLibStartsTheProgramAndItsUninstallAction) {
  // The second folder name holds quotes, shell metacharacters, a backslash and a tab, so a correct
  // launch proves the quoting round trip.
  for (const char* folderName : {"plain", "it's \"odd\" $HOME `id` back\\slash;&|<>*?#()~ tab\there"}) {
    SCOPED_TRACE(folderName);
    Recorder recorder(folderName);
    std::string file = recorder.dir / "zelvori3d.desktop";
    ASSERT_TRUE(writeFile(file, desktopEntry(recorder.program, recorder.dir / "zelvori3d.svg")));

    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.c_str());
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(g_app_info_get_name(G_APP_INFO(info)), "Zelvori 3D");
    EXPECT_STREQ(g_desktop_app_info_get_startup_wm_class(info), "webview");
    const gchar* const* actions = g_desktop_app_info_list_actions(info);
    ASSERT_TRUE(actions && actions[0]);
    EXPECT_STREQ(actions[0], "uninstall");
    EXPECT_EQ(actions[1], nullptr);
    gchar* icon = g_desktop_app_info_get_string(info, "Icon");
    EXPECT_EQ(std::string(icon), recorder.dir / "zelvori3d.svg");
    g_free(icon);

    // The program must start with no arguments, so GLib neither added nor split anything.
    EXPECT_EQ(recorder.launched(info), recorder.program + "\n");
    g_object_unref(info);

    GDesktopAppInfo* action = actionAsEntry(file);
    ASSERT_NE(action, nullptr);
    // The action must add exactly one argument, --uninstall.
    EXPECT_EQ(recorder.launched(action), recorder.program + "\n--uninstall\n");
    g_object_unref(action);
  }
}
