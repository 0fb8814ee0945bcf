#include "app/wxmsgbox.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/generic/msgdlgg.h>

#include "app/sessionend.h"
#include "app/textwrap.h"
#include "grid/screenarea.h"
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

// Esc and the title bar's close give the box's cancelling answer: "Nein"
// where there is no "Abbrechen", "Abbrechen" of abort/retry/ignore. wx's own
// choice (Cancel, else OK) serves the others.
int EscapeId(UINT buttons) {
  switch (buttons) {
    case MB_YESNO: return wxID_NO;
    case MB_ABORTRETRYIGNORE: return wxID_YES;
    default: return wxID_ANY;
  }
}

// The box takes at most this share of the width of the screen it opens on,
// the rest of the box (icon, margins) this much of it beside the text.
constexpr int kBoxShareOfScreen8ths = 5;
constexpr int kBoxBesideText = 120;

// wx shows a message in one line per line break, however long: the text is
// broken so that the box, with its buttons, fits the screen.
wxString FittingText(const std::string& text, wxWindow* parent) {
  const wxRect screen = ScreenAreaOf(parent);
  const int maxWidth = std::max(screen.width * kBoxShareOfScreen8ths / 8 - kBoxBesideText, 100);
  wxScreenDC dc;
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  return ToWx(WrapText(text, maxWidth, [&dc](const std::string& piece) { return dc.GetTextExtent(ToWx(piece)).x; }));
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
  wxGenericMessageDialog dlg(parent, FittingText(text, parent), ToWx(caption),
                             ButtonStyle(buttons) | IconStyle(type) | wxCENTRE);
  SetLabels(dlg, buttons);
  dlg.SetEscapeId(EscapeId(buttons));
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
