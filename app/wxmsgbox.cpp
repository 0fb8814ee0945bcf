#include "app/wxmsgbox.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>

#include "app/sessionend.h"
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
    default: return 0;  // no icon (wx asserts on wxICON_NONE here)
  }
}

long ButtonStyle(UINT buttons) {
  switch (buttons) {
    case MB_OKCANCEL:
    case MB_RETRYCANCEL: return wxOK | wxCANCEL;
    case MB_YESNO: return wxYES_NO;
    case MB_YESNOCANCEL:
    case MB_ABORTRETRYIGNORE: return wxYES_NO | wxCANCEL;
    default: return wxOK;
  }
}

// The labels are the program's own, whether or not wx has its German texts.
void SetLabels(wxGenericMessageDialog& dlg, UINT buttons) {
  switch (buttons) {
    case MB_OKCANCEL: dlg.SetOKCancelLabels(ToWx("OK"), ToWx("Abbrechen")); break;
    case MB_RETRYCANCEL: dlg.SetOKCancelLabels(ToWx("&Wiederholen"), ToWx("Abbrechen")); break;
    case MB_YESNO: dlg.SetYesNoLabels(ToWx("&Ja"), ToWx("&Nein")); break;
    case MB_YESNOCANCEL: dlg.SetYesNoCancelLabels(ToWx("&Ja"), ToWx("&Nein"), ToWx("Abbrechen")); break;
    case MB_ABORTRETRYIGNORE:
      dlg.SetYesNoCancelLabels(ToWx("&Abbrechen"), ToWx("&Wiederholen"), ToWx("&Ignorieren"));
      break;
    default: dlg.SetOKLabel(ToWx("OK")); break;
  }
}

// GTK draws a button whose text is wx's stock text for its id ("&Ja" for
// Yes, once wx speaks German) with GTK's own text, in the desktop's language.
// Set under a passing id, the text stays the program's.
void KeepOwnLabels(wxDialog& dlg) {
  for (wxWindow* w : dlg.GetChildren()) {
    auto* button = dynamic_cast<wxButton*>(w);
    if (button == nullptr) continue;
    const wxWindowID id = button->GetId();
    const wxString label = button->GetLabel();
    button->SetId(wxID_HIGHEST + 1);
    button->SetLabel(label);
    button->SetId(id);
    button->InvalidateBestSize();
  }
  dlg.Layout();
  dlg.Fit();
}

int AnswerOf(UINT buttons, int answer) {
  switch (buttons) {
    case MB_OKCANCEL: return answer == wxID_OK ? IDOK : IDCANCEL;
    case MB_RETRYCANCEL: return answer == wxID_OK ? IDRETRY : IDCANCEL;
    case MB_YESNO: return answer == wxID_YES ? IDYES : IDNO;
    case MB_YESNOCANCEL: return answer == wxID_YES ? IDYES : answer == wxID_NO ? IDNO : IDCANCEL;
    case MB_ABORTRETRYIGNORE: return answer == wxID_YES ? IDABORT : answer == wxID_NO ? IDRETRY : IDIGNORE;
    default: return IDOK;
  }
}

int Show(const std::string& text, const std::string& caption, UINT type) {
  if (IsSessionEnding()) return platform::CancellingMessageBoxAnswer(type);
  wxWindow* parent = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
  if (parent != nullptr && (!parent->IsShown() || parent->IsBeingDeleted())) parent = nullptr;
  const UINT buttons = type & MB_TYPEMASK;
  wxGenericMessageDialog dlg(parent, ToWx(text), ToWx(caption), ButtonStyle(buttons) | IconStyle(type) | wxCENTRE);
  SetLabels(dlg, buttons);
  // The buttons exist once the box is about to show.
  dlg.Bind(wxEVT_INIT_DIALOG, [&dlg](wxInitDialogEvent& e) {
    e.Skip();
    KeepOwnLabels(dlg);
  });
  const int answer = dlg.ShowModal();
  // A box that the session's end closed answers as cancelled, whatever its buttons.
  if (IsSessionEnding()) return platform::CancellingMessageBoxAnswer(type);
  return AnswerOf(buttons, answer);
}

}  // namespace

void InstallWxMessageBoxes() {
  platform::SetMessageBoxCaption(kAppTitle);
  platform::SetMessageBoxHandler(Show);
}
