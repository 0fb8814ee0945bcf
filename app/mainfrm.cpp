#include "app/mainfrm.h"

#include <wx/accel.h>
#include <wx/artprov.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/log.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <optional>
#include <vector>

#include "app/appstart.h"
#include "app/endline.h"
#include "app/quorin2010doc.h"
#include "app/quorin2010view.h"
#include "app/sessionend.h"
#include "app/shelldialogs.h"
#include "app/singleinstance.h"
#include "grid/wxtext.h"
#include "measure/qorn_meas.h"
#include "resources/menu_mainframe.h"

int WxCommandId(int id) {
  switch (id) {
    case ID_FILE_NEW: return wxID_NEW;
    case ID_FILE_OPEN: return wxID_OPEN;
    case ID_FILE_SAVE: return wxID_SAVE;
    case ID_FILE_SAVE_AS: return wxID_SAVEAS;
    case ID_FILE_PRINT_SETUP: return wxID_PRINT_SETUP;
    case ID_FILE_PRINT: return wxID_PRINT;
    case ID_FILE_PRINT_PREVIEW: return wxID_PREVIEW;
    case ID_FILE_MRU_FILE1: return wxID_FILE1;
    case ID_EDIT_COPY: return wxID_COPY;
    case ID_EDIT_CUT: return wxID_CUT;
    case ID_EDIT_PASTE: return wxID_PASTE;
    case ID_EDIT_UNDO: return wxID_UNDO;
    case ID_APP_ABOUT: return wxID_ABOUT;
    default:
      // wx takes ids below 0x7FFF only; higher ones move above its stock ids.
      return id >= 0x7FFF ? id - 0x8000 + 6000 : id;
  }
}

namespace {

// Commands that have no meaning in this program: always greyed, in the
// menu, on the toolbar and for their keys.
constexpr int kGreyed[] = {ID_FILE_NEW,  ID_FILE_OPEN, ID_FILE_SAVE,  ID_FILE_SAVE_AS, ID_FILE_MRU_FILE1,
                           ID_EDIT_UNDO, ID_EDIT_CUT,  ID_EDIT_COPY,  ID_EDIT_PASTE,   ID_NEXT_PANE,
                           ID_PREV_PANE};

wxArtID ToolArt(int id) {
  switch (id) {
    case ID_FILE_NEW: return wxART_NEW;
    case ID_FILE_OPEN: return wxART_FILE_OPEN;
    case ID_FILE_SAVE: return wxART_FILE_SAVE;
    case ID_EDIT_CUT: return wxART_CUT;
    case ID_EDIT_COPY: return wxART_COPY;
    case ID_EDIT_PASTE: return wxART_PASTE;
    case ID_FILE_PRINT: return wxART_PRINT;
    default: return wxART_HELP;
  }
}

int WxKeyOf(int key) {
  switch (key) {
    case res::kVkBack: return WXK_BACK;
    case res::kVkInsert: return WXK_INSERT;
    case res::kVkDelete: return WXK_DELETE;
    case res::kVkF6: return WXK_F6;
    default: return key;
  }
}

int WxAccelFlags(unsigned mods) {
  int flags = wxACCEL_NORMAL;
  if (mods & res::kCtrl) flags |= wxACCEL_CTRL;
  if (mods & res::kShift) flags |= wxACCEL_SHIFT;
  if (mods & res::kAlt) flags |= wxACCEL_ALT;
  return flags;
}

constexpr int kIndicatorKeys[] = {WXK_CAPITAL, WXK_NUMLOCK, WXK_SCROLL};

KeyStateReader g_keyStateReader = nullptr;

bool ReadKeyState(wxKeyCode key) { return g_keyStateReader != nullptr ? g_keyStateReader(key) : wxGetKeyState(key); }

// Sees every key pressed or released in the program, whichever of its
// windows has the focus (a dialog's too).
class CKeyIndicatorFilter : public wxEventFilter {
 public:
  explicit CKeyIndicatorFilter(CMainFrame* frame) : m_frame(frame) {}
  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP) m_frame->UpdateKeyIndicators();
    return Event_Skip;
  }

 private:
  CMainFrame* m_frame;
};

}  // namespace

KeyStateReader SetKeyStateReader(KeyStateReader reader) {
  const KeyStateReader before = g_keyStateReader;
  g_keyStateReader = reader;
  return before;
}

CMainFrame::CMainFrame(std::unique_ptr<CQuorin2010Doc> doc)
    : wxFrame(nullptr, wxID_ANY, ToWx(kAppTitle)), m_doc(std::move(doc)) {
  CreateMenu();
  CreateTools();
  CreateStatus();
  m_view = new CQuorin2010View(this);

  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  // A lock may have changed while another program had the keyboard.
  Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
    if (e.GetActive()) UpdateKeyIndicators();
    e.Skip();
  });
  m_keyFilter = std::make_unique<CKeyIndicatorFilter>(this);
  wxEvtHandler::AddFilter(m_keyFilter.get());
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnMeasSetup(); }, WxCommandId(ID_MEAS_SETUP));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnHardware(); }, WxCommandId(ID_MEAS_HARDWARE));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnMeasChannels(); }, WxCommandId(ID_MEAS_CHANNELS));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnAppAbout(); }, wxID_ABOUT);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFilePrintSetup(); }, wxID_PRINT_SETUP);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, WxCommandId(ID_APP_EXIT));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    if (wxToolBar* tb = GetToolBar()) {
      tb->Show(!tb->IsShown());
      SendSizeEvent();
    }
  }, WxCommandId(ID_VIEW_TOOLBAR));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    if (wxStatusBar* sb = GetStatusBar()) {
      sb->Show(!sb->IsShown());
      SendSizeEvent();
    }
  }, WxCommandId(ID_VIEW_STATUS_BAR));
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(GetToolBar() != nullptr && GetToolBar()->IsShown()); },
       WxCommandId(ID_VIEW_TOOLBAR));
  Bind(wxEVT_UPDATE_UI,
       [this](wxUpdateUIEvent& e) { e.Check(GetStatusBar() != nullptr && GetStatusBar()->IsShown()); },
       WxCommandId(ID_VIEW_STATUS_BAR));
  for (int id : kGreyed) Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, WxCommandId(id));
  UpdateWindowUI();
}

CMainFrame::~CMainFrame() { wxEvtHandler::RemoveFilter(m_keyFilter.get()); }

void CMainFrame::CreateMenu() {
  // The shortcuts in the texts are the German ones ("Strg"); wx reads them
  // only with its German translations. Without those the accelerator table
  // below still gives every key, and wx need not say that it cannot read them.
  const wxTranslations* tr = wxTranslations::Get();
  std::optional<wxLogNull> quiet;
  if (tr == nullptr || !(tr->IsLoaded("wxstd-3.2") || tr->IsLoaded("wxstd"))) quiet.emplace();
  auto* bar = new wxMenuBar;
  for (const res::Menu& m : kMainMenu) {
    auto* menu = new wxMenu;
    for (const res::MenuItem& item : m.items) {
      if (item.id == 0) {
        menu->AppendSeparator();
        continue;
      }
      menu->Append(WxCommandId(item.id), ToWx(item.text), ToWx(CommandPrompt(item.id)),
                   item.checkable ? wxITEM_CHECK : wxITEM_NORMAL);
    }
    bar->Append(menu, ToWx(m.title));
  }
  SetMenuBar(bar);

  std::vector<wxAcceleratorEntry> entries;
  for (const res::Accel& a : kMainAccelerators) {
    entries.emplace_back(WxAccelFlags(a.mods), WxKeyOf(a.key), WxCommandId(a.id));
  }
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

void CMainFrame::CreateTools() {
  wxToolBar* tb = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL);
  tb->SetToolBitmapSize(wxSize(16, 16));
  for (int id : kMainToolbar) {
    if (id == 0) {
      tb->AddSeparator();
      continue;
    }
    tb->AddTool(WxCommandId(id), wxString(), wxArtProvider::GetBitmapBundle(ToolArt(id), wxART_TOOLBAR, wxSize(16, 16)),
                ToWx(CommandToolTip(id)), wxITEM_NORMAL);
    tb->SetToolLongHelp(WxCommandId(id), ToWx(CommandPrompt(id)));
  }
  tb->Realize();
}

void CMainFrame::CreateStatus() {
  wxStatusBar* sb = CreateStatusBar(1 + static_cast<int>(kStatusIndicators.size()));
  std::vector<int> widths{-1};
  for (int id : kStatusIndicators) widths.push_back(sb->GetTextExtent(ToWx(IndicatorText(id))).x + 16);
  sb->SetStatusWidths(static_cast<int>(widths.size()), widths.data());
  SetStatusText(ToWx(kIdleText), 0);
  UpdateKeyIndicators();
}

void CMainFrame::InitialUpdateFrame() {
  SetTitle(ToWx(m_doc->GetTitle() + " - " + kAppTitle));
  m_view->OnInitialUpdate();
}

bool CMainFrame::TryBefore(wxEvent& event) {
  const wxEventType type = event.GetEventType();
  if (m_view != nullptr && !m_forwarding && (type == wxEVT_MENU || type == wxEVT_UPDATE_UI)) {
    m_forwarding = true;
    const bool handled = m_view->ProcessWindowEventLocally(event);
    m_forwarding = false;
    if (handled) return true;
  }
  return wxFrame::TryBefore(event);
}

void CMainFrame::OnClose(wxCloseEvent& event) {
  if (event.CanVeto() && !m_doc->CanCloseFrame()) {
    event.Veto();
    return;
  }
  // The end may wait a while for the data files' last records (the view's
  // end): the window goes from the screen at once, and a start meanwhile
  // learns that this run is closing.
  if (CSingleInstanceGuard* guard = CurrentRun().guard) guard->MarkClosing();
  Hide();
  Destroy();
}

void CMainFrame::OnEndSession() {
  if (IsBeingDeleted()) return;
  // Named now: the channels that ran when the session ended.
  SetEndLine(SessionEndLine(g_Measure.m_ChanList));
  Close(true);
}

void CMainFrame::OnMeasSetup() { Dialogs().setMeas(this); }
void CMainFrame::OnHardware() { Dialogs().hardware(this); }
void CMainFrame::OnMeasChannels() { Dialogs().measChan(this); }
void CMainFrame::OnAppAbout() { Dialogs().about(this); }
void CMainFrame::OnFilePrintSetup() { m_view->OnFilePrintSetup(); }

void CMainFrame::UpdateKeyIndicators() {
  wxStatusBar* sb = GetStatusBar();
  if (sb == nullptr) return;
  for (std::size_t i = 0; i < kStatusIndicators.size(); ++i) {
    const int pane = static_cast<int>(i) + 1;
    const wxString text =
        ReadKeyState(static_cast<wxKeyCode>(kIndicatorKeys[i])) ? ToWx(IndicatorText(kStatusIndicators[i])) : wxString();
    if (sb->GetStatusText(pane) != text) sb->SetStatusText(text, pane);
  }
}

std::string CMainFrame::GetStatusPaneText(int pane) const {
  const wxStatusBar* sb = GetStatusBar();
  return sb != nullptr ? FromWx(sb->GetStatusText(pane)) : std::string();
}
