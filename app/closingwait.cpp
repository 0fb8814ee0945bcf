#include "app/closingwait.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/shellrules.h"
#include "app/singleinstance.h"
#include "grid/wxtext.h"
#include "resources/menu_mainframe.h"

namespace {

// The note: the program's name above, the text inside, no way to close it
// but the wait's end.
wxFrame* ShowNote() {
  auto* note = new wxFrame(nullptr, wxID_ANY, ToWx(kAppTitle), wxDefaultPosition, wxDefaultSize,
                           wxCAPTION | wxSTAY_ON_TOP);
  auto* panel = new wxPanel(note);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(panel, wxID_ANY, ToWx(shelltext::kWaitForClosing)), 0, wxALL, 20);
  panel->SetSizer(sizer);
  sizer->SetSizeHints(note);
  note->Centre();
  note->Show();
  return note;
}

}  // namespace

bool WaitForClosingProgram(CSingleInstanceGuard& guard, std::chrono::milliseconds bound,
                           const std::function<bool()>& goOn) {
  wxFrame* note = ShowNote();
  const bool started = guard.WaitForClosingInstance(bound, [&goOn] {
                         // Keeps the note drawn and takes the session's end.
                         wxTheApp->Yield(true);
                         return goOn();
                       }) != FALSE;
  note->Destroy();
  return started;
}
