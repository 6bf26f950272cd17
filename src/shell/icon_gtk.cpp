/*
 * Draws the program's icon by feeding the first icon file's SVG data into a pixbuf loader sized to
 * size by size.
 */
#include "shell/icon_gtk.hpp"

#include <gtk/gtk.h>

#include "install/install.hpp"

GdkPixbuf* programIcon(int size) {
  auto svg = iconFiles().front().data();
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("svg", nullptr);
  if (!loader) return nullptr;
  gdk_pixbuf_loader_set_size(loader, size, size);
  GdkPixbuf* icon = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(svg.data()), svg.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    icon = gdk_pixbuf_loader_get_pixbuf(loader);
    // The loader owns its pixbuf, so this extra reference keeps it alive past the loader's unref
    // and passes to the caller.
    if (icon) g_object_ref(icon);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return icon;
}
