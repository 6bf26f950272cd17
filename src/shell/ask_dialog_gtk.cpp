/*
 * Shows the program's message box as a GTK dialog on the main thread. It runs the dialog directly
 * when called there, or hands it to the main loop from another thread. iconName and messageType
 * read the icon bits (0xF0) of the flags. showDialog builds a modal dialog, makes the default
 * answer's button the default and focused, runs it, and maps the GTK response back to the Win32
 * answer values. askDialog returns nothing when there is no display, GTK cannot start, or the main
 * loop does not take the dialog in time, so the caller can fall back.
 */
#include "shell/ask_dialog_gtk.hpp"

#include <gtk/gtk.h>

#include "shell/ask.hpp"
#include "shell/gui_gtk.hpp"

namespace {
const char* iconName(unsigned flags) {
  switch (flags & 0xF0) {
    case MB_ICONWARNING:
      return "dialog-warning";
    case MB_ICONINFORMATION:
      return "dialog-information";
    default:
      return nullptr;
  }
}

GtkMessageType messageType(unsigned flags) {
  switch (flags & 0xF0) {
    case MB_ICONWARNING:
      return GTK_MESSAGE_WARNING;
    case MB_ICONINFORMATION:
      return GTK_MESSAGE_INFO;
    default:
      return GTK_MESSAGE_OTHER;
  }
}

int responseFor(int answer) {
  // Turns the Win32 default answer into the response id of the matching button, so that button can
  // be looked up and focused.
  return answer == IDYES ? GTK_RESPONSE_YES : answer == IDNO ? GTK_RESPONSE_NO : GTK_RESPONSE_OK;
}

int showDialog(GtkWindow* owner, const std::string& text, unsigned flags) {
  bool yesNo = (flags & 0xF) == MB_YESNO;
  GtkWidget* dialog = gtk_message_dialog_new(owner, GTK_DIALOG_MODAL, messageType(flags),
                                             yesNo ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK, "%s", text.c_str());
  if (const char* icon = iconName(flags)) {
    // GTK 3 no longer shows the type's icon by itself.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), image);
    gtk_widget_show(image);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  GtkWindow* window = GTK_WINDOW(dialog);
  gtk_window_set_title(window, "Zelvori 3D");
  gtk_window_set_position(window, owner ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  // Without an owner nothing else keeps it in sight.
  if (!owner) gtk_window_set_keep_above(window, TRUE);
  int preferred = responseFor(defaultAnswer(flags));
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), preferred);
  if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), preferred))
    gtk_widget_grab_focus(button);
  int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  switch (response) {
    case GTK_RESPONSE_YES:
      return IDYES;
    case GTK_RESPONSE_NO:
      return IDNO;
    case GTK_RESPONSE_OK:
      return IDOK;
    default:  // closed with Escape or by the window manager: the safe answer
      return yesNo ? IDNO : IDOK;
  }
}
}  // namespace

std::optional<int> askDialog(void* owner, const std::string& text, unsigned flags) {
  if (!hasDisplay()) return std::nullopt;
  GtkWindow* parent = owner ? GTK_WINDOW(owner) : nullptr;
  if (onMainThread()) {
    if (!startGtk()) return std::nullopt;
    return showDialog(parent, text, flags);
  }
  // Off the main thread GTK must already be running there, because startGtk only succeeds on the
  // main thread.
  if (!gtkStarted()) return std::nullopt;
  int answer = 0;
  // answer is captured by reference and read only after runOnMainThread reports that the work ran
  // to the end.
  if (!runOnMainThread([&] { answer = showDialog(parent, text, flags); }, std::chrono::seconds(2))) return std::nullopt;
  return answer;
}
