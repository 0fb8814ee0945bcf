#include "app/toolkitdialogs.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

#include <functional>

namespace {

bool IsWxWindow(GtkWidget* widget) {
  for (const wxWindow* w : wxTopLevelWindows) {
    if (static_cast<GtkWidget*>(w->GetHandle()) == widget) return true;
  }
  return false;
}

// A file dialog's widget is a GtkDialog too, but wx runs it: it is wx's to end.
int ForEachToolkitDialog(const std::function<void(GtkDialog*)>& fn) {
  GList* windows = gtk_window_list_toplevels();
  // An answer may destroy a dialog, or the one that opened it.
  for (GList* l = windows; l != nullptr; l = l->next) g_object_ref(l->data);
  int count = 0;
  for (GList* l = windows; l != nullptr; l = l->next) {
    GtkWidget* widget = GTK_WIDGET(l->data);
    if (!GTK_IS_DIALOG(widget) || !gtk_widget_get_visible(widget) || IsWxWindow(widget)) continue;
    ++count;
    fn(GTK_DIALOG(widget));
  }
  g_list_free_full(windows, g_object_unref);
  return count;
}

}  // namespace

int CancelToolkitDialogs() {
  return ForEachToolkitDialog([](GtkDialog* dialog) { gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL); });
}

int ShownToolkitDialogs() {
  return ForEachToolkitDialog([](GtkDialog*) {});
}
