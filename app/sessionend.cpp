#include "app/sessionend.h"

#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/toplevel.h>

#include <algorithm>

#include "app/mainfrm.h"
#include "app/toolkitdialogs.h"
#include "measure/qorn_measchanlist.h"

namespace {

CSessionEnd* s_current = nullptr;

}  // namespace

std::string SessionEndLine(CMeasChanList& list) {
  std::string line = shelltext::kEndBySessionEnd;
  std::string names;
  for (int p = 1; p <= list.GetCount(); ++p) {
    const CMeasChan* chan = list.GetAt(p);
    if (chan == nullptr || !chan->IsRunning()) continue;
    if (!names.empty()) names += ", ";
    names += chan->GetName();
  }
  if (!names.empty()) line += shelltext::kEndRunningChannels + names;
  return line;
}

CSessionEnd::CSessionEnd() {
  s_current = this;
  Register();
  wxEvtHandler::AddFilter(this);
}

CSessionEnd::~CSessionEnd() {
  wxEvtHandler::RemoveFilter(this);
  Unregister();
  if (s_current == this) s_current = nullptr;
}

bool IsSessionEnding() { return s_current != nullptr && s_current->IsEnding(); }

int CSessionEnd::Enter(wxDialog* dialog) {
  if (m_ending) return wxID_CANCEL;
  m_open.push_back(dialog);
  return wxID_NONE;
}

void CSessionEnd::Exit(wxDialog* dialog) {
  const auto it = std::find(m_open.rbegin(), m_open.rend(), dialog);
  if (it != m_open.rend()) m_open.erase(std::next(it).base());
  if (m_ending) EndInnermost();
}

void CSessionEnd::Begin() {
  m_ending = true;
  EndInnermost();
}

// Only the innermost loop can end at once: ending an outer one too would end
// the inner loop a second time, and the outer one would run on. The next
// one ends when this one has returned (Exit).
// The print and page setup dialogs are run by GTK, in a loop of its own that
// EndModal does not reach: GTK ends them. A dialog that GTK has not shown yet
// is answered at a later try of the end.
void CSessionEnd::EndInnermost() {
  if (m_open.empty()) return;
  wxDialog* innermost = m_open.back();
  if (innermost->IsModal()) {
    innermost->EndModal(wxID_CANCEL);
  } else {
    CancelToolkitDialogs();
  }
}

int CSessionEnd::FilterEvent(wxEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_MENU_OPEN) {
    const auto& e = static_cast<wxMenuEvent&>(event);
    if (e.IsPopup()) m_popups.push_back(e.GetMenu());
  } else if (type == wxEVT_MENU_CLOSE) {
    // A closing pop-up no longer says that it is one.
    const auto& e = static_cast<wxMenuEvent&>(event);
    const auto it = std::find(m_popups.begin(), m_popups.end(), e.GetMenu());
    if (it != m_popups.end()) m_popups.erase(it);
  }
  return Event_Skip;
}

bool CSessionEnd::ModalLoopRunning() const {
  // A pop-up menu cannot be ended from here: the window waits until the
  // user has closed it.
  if (!m_open.empty() || !m_popups.empty()) return true;
  const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  return loop != nullptr && !loop->IsMain();
}

bool CSessionEnd::CloseMainWindow() const {
  if (ModalLoopRunning()) return false;
  std::vector<CMainFrame*> frames;
  std::vector<wxFrame*> others;
  for (wxWindow* w : wxTopLevelWindows) {
    if (auto* frame = dynamic_cast<CMainFrame*>(w)) {
      frames.push_back(frame);
    } else if (auto* other = dynamic_cast<wxFrame*>(w); other != nullptr && !other->IsBeingDeleted()) {
      others.push_back(other);
    }
  }
  // Another frame, the print preview, goes through its own close: it gives
  // back the windows that it disabled and frees its pages, which it does
  // not when it goes with the main window.
  for (wxFrame* other : others) other->Close(true);
  for (CMainFrame* frame : frames) frame->OnEndSession();
  return true;
}
