#include "app/wxmsgbox.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "grid/wxtext.h"
#include "platform/msgbox.h"
#include "resources/menu_mainframe.h"

namespace {

long IconStyle(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return wxICON_ERROR;
    case MB_ICONQUESTION: return wxICON_QUESTION;
    case MB_ICONEXCLAMATION: return wxICON_WARNING;
    case MB_ICONINFORMATION: return wxICON_INFORMATION;
    default: return wxICON_NONE;
  }
}

int Show(const std::string& text, const std::string& caption, UINT type) {
  wxWindow* parent = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
  if (parent != nullptr && !parent->IsShown()) parent = nullptr;
  const long icon = IconStyle(type);
  const UINT buttons = type & MB_TYPEMASK;
  long style = icon;
  switch (buttons) {
    case MB_OKCANCEL:
    case MB_RETRYCANCEL: style |= wxOK | wxCANCEL; break;
    case MB_YESNO: style |= wxYES_NO; break;
    case MB_YESNOCANCEL:
    case MB_ABORTRETRYIGNORE: style |= wxYES_NO | wxCANCEL; break;
    default: style |= wxOK; break;
  }
  wxMessageDialog dlg(parent, ToWx(text), ToWx(caption), style);
  if (buttons == MB_RETRYCANCEL) dlg.SetOKCancelLabels(ToWx("&Wiederholen"), ToWx("Abbrechen"));
  if (buttons == MB_ABORTRETRYIGNORE) {
    dlg.SetYesNoCancelLabels(ToWx("&Abbrechen"), ToWx("&Wiederholen"), ToWx("&Ignorieren"));
  }
  const int answer = dlg.ShowModal();
  switch (buttons) {
    case MB_ABORTRETRYIGNORE: return answer == wxID_YES ? IDABORT : answer == wxID_NO ? IDRETRY : IDIGNORE;
    case MB_RETRYCANCEL: return answer == wxID_OK ? IDRETRY : IDCANCEL;
    default: break;
  }
  switch (answer) {
    case wxID_YES: return IDYES;
    case wxID_NO: return IDNO;
    case wxID_CANCEL: return IDCANCEL;
    default: return IDOK;
  }
}

}  // namespace

void InstallWxMessageBoxes() {
  platform::SetMessageBoxCaption(kAppTitle);
  platform::SetMessageBoxHandler(Show);
}
