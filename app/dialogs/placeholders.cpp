// Dialogs that are not built yet say so instead of doing nothing.
#include <wx/msgdlg.h>

#include "app/dialogs/dialogs.h"
#include "grid/templatedlg.h"
#include "grid/wxtext.h"

namespace {

int Placeholder(wxWindow* parent, const char* title) {
  wxMessageBox(ToWx(std::string("Der Dialog \"") + title + "\" folgt in einem späteren Schritt."),
               ToWx("KELVIX"), wxOK | wxICON_INFORMATION, parent);
  return kIdCancel;
}

}  // namespace

int RunSetMeasDialog(wxWindow* parent) { return Placeholder(parent, "Setup Messung"); }
int RunHardwareDialog(wxWindow* parent) { return Placeholder(parent, "Übersicht Hardware"); }
int RunOptionsDialog(wxWindow* parent) { return Placeholder(parent, "Programm Optionen"); }
int RunPasswordDialog(wxWindow* parent) { return Placeholder(parent, "Passwort Eingabe"); }
int RunUserListDialog(wxWindow* parent) { return Placeholder(parent, "Benutzerliste"); }
