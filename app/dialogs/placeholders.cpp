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

int RunStartStopDialog(wxWindow* parent) { return Placeholder(parent, "Kanäle starten und stoppen"); }
int RunMeasChanDialog(wxWindow* parent) { return Placeholder(parent, "Setup der Messkanäle"); }
