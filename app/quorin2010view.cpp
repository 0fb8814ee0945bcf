#include "app/quorin2010view.h"

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "app/dialogs/gridresultchan.h"
#include "app/endline.h"
#include "app/mainfrm.h"
#include "app/programsettings.h"
#include "app/shelldialogs.h"
#include "app/shellrules.h"
#include "app/startsteps.h"
#include "app/userdirectory.h"
#include "grid/screenarea.h"
#include "grid/wxtext.h"
#include "measure/qorn_meas.h"
#include "platform/clock.h"
#include "platform/fspath.h"
#include "platform/msgbox.h"
#include "resources/menu_mainframe.h"
#include "resources/tmpl_mainform.h"
#include "settings/proginifile.h"
#include "settings/user.h"
#include "tools_source/filetools.h"
#include "tools_source/logfile.h"
#include "tools_source/strtools.h"

namespace {

const wxColour kGreen(0, 255, 0);
const wxColour kRed(255, 0, 0);

// The view draws nothing on paper: every page stays empty.
class CEmptyPrintout : public wxPrintout {
 public:
  CEmptyPrintout() : wxPrintout(ToWx(kUntitledName)) {}
  bool OnPrintPage(int) override { return true; }
  bool HasPage(int page) override { return page == 1; }
  void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
    *minPage = *maxPage = *from = *to = 1;
  }
};

wxPrintDialogData& PrintData() {
  static wxPrintDialogData s_data;
  return s_data;
}

// Seconds since 1970 on the program's clock, cut to 32 bits.
std::int32_t NowSeconds() {
  const std::int64_t s = (platform::UtcNow100ns() - platform::kUnixEpochAs100ns) / 10000000;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(s)));
}

}  // namespace

CQuorin2010View::CQuorin2010View(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL),
      m_timer(this, IDT_VIEW_UPDATE) {
  m_controls.Build(this, kTmplMainForm);
  m_formSize = ConvertDialogToPixels(wxSize(kTmplMainForm.cx, kTmplMainForm.cy));
  m_edHwStatus = m_controls.ItemAs<wxTextCtrl>(IDC_HW_STATUS);
  m_edMeasStatus = m_controls.ItemAs<wxTextCtrl>(IDC_MEAS_STATUS);
  m_cbActiveUser = m_controls.ItemAs<wxChoice>(IDC_ACTIVE_USER);
  m_btnStartStop = m_controls.Item(IDC_START_STOP);

  Bind(wxEVT_TIMER, &CQuorin2010View::OnTimerEvent, this, IDT_VIEW_UPDATE);
  Bind(wxEVT_SIZE, &CQuorin2010View::OnSizeEvent, this);
  Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelendokActiveUser(); }, IDC_ACTIVE_USER);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnUserListButton(); }, IDC_USER_LIST);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStartStopButton(); }, IDC_START_STOP);

  const std::pair<int, void (CQuorin2010View::*)()> commands[] = {
      {ID_MEAS_STARTSTOP, &CQuorin2010View::OnMeasStartStop},
      {ID_ADMIN_PASSWORD, &CQuorin2010View::OnAdminPassword},
      {ID_CONFIG_FILE, &CQuorin2010View::OnConfigFile},
      {ID_PROGRAM_OPTIONS, &CQuorin2010View::OnProgramOptions},
      {ID_SETUP_RESULT_TABLE, &CQuorin2010View::OnSetupResultTable},
      {ID_REPORTFILE_OPEN, &CQuorin2010View::OnReportFileOpen},
      {ID_USER_DIRECTORY, &CQuorin2010View::OnUserDirectory},
      {ID_REPORTFILE_DELETE, &CQuorin2010View::OnReportFileDelete},
      {ID_ERROR_ACKNOWLEDGE, &CQuorin2010View::OnErrorAcknowledge},
      {ID_FILE_PRINT_PREVIEW, &CQuorin2010View::OnFilePrintPreview},
  };
  for (const auto& [id, handler] : commands) {
    Bind(wxEVT_MENU, [this, handler](wxCommandEvent&) { (this->*handler)(); }, WxCommandId(id));
  }
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFilePrint(true); }, WxCommandId(ID_FILE_PRINT));
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFilePrint(false); }, WxCommandId(ID_FILE_PRINT_DIRECT));
}

// The timer stops before anything it uses goes; then the measurement closes
// its files and its CAN side, the end's line follows what it had to tell, and
// the table goes with its window.
CQuorin2010View::~CQuorin2010View() {
  m_timer.Stop();
  g_Measure.Exit();
  ReportEndLine();
  m_pGridResult.reset();
}

void CQuorin2010View::OnInitialUpdate() {
  // 1. The frame takes the form's size (as far as the screen holds it, once
  // the anchors have measured the form).
  auto* frame = wxDynamicCast(GetParent(), wxFrame);
  if (frame != nullptr) frame->SetClientSize(m_formSize);

  // 2. Status fields.
  m_controls.SetText(IDC_MEAS_STATUS, shelltext::kMeasOff);
  m_controls.SetText(IDC_HW_STATUS, g_Measure.m_strConnection);
  ApplyStatusColours();

  // 3. The four column sets, then what the options file stored for them.
  DefineColumnSets(g_ProgIniFile);
  // Only sets defined here may overwrite the options file at the end.
  m_bColumnSetsDefined = true;
  // One read for the four sets, so that a fault of the file is reported once;
  // a missing file was told by the start's check.
  if (FileExists(g_ProgIniFile.GetOptionsFile())) g_ProgIniFile.LoadOptions(g_ProgIniFile.GetOptionsFile());

  // 4. The channel table on the controller's list, in the placeholder's place.
  if (!m_pGridResult) {
    m_pGridResult = std::make_unique<CGridResultChan>(this, &g_ProgIniFile.m_colsResult, CHANGRID_RESULT,
                                                      &g_Measure.m_ChanList);
    if (m_pGridResult->AttachToControl(this, IDC_RESULT_GRID)) {
      m_pGridResult->SetPaintEnabled(TRUE);
      m_pGridResult->UpdateTable();
      m_pGridResult->UpdateReadOnly(FALSE);
    } else {
      m_pGridResult.reset();
    }
  }

  // 5. The anchors of the bottom row and the table; a record whose control
  // is missing stays unattached and never moves.
  const wxPoint border = LayoutClientOffset(this);
  m_layoutParent.SetWindow(this);
  for (int i = 0; i < kMainFormLayoutCount; ++i) {
    wxWindow* ctrl = kMainFormLayout[i].ctrlId == IDC_RESULT_GRID
                         ? (m_pGridResult ? m_pGridResult->GetGridWindow() : nullptr)
                         : m_controls.Item(kMainFormLayout[i].ctrlId);
    if (ctrl == nullptr) continue;
    m_layoutWnd[i].SetWindow(ctrl);
    m_layout[i].Attach(&m_layoutWnd[i], &m_layoutParent, border.x, border.y);
  }
  ApplyLayoutRules(m_layout, kMainFormLayout, kMainFormLayoutCount);
  RecalcLayout(m_layout, kMainFormRecalcOrder, kMainFormLayoutCount, 0, 0);
  if (frame != nullptr) {
    frame->SetMinClientSize(GetMinimumFormSize());
    const wxRect screen = ScreenAreaOf(frame);
    const wxSize size = frame->GetSize();
    if (size.x > screen.width || size.y > screen.height) {
      frame->SetSize(std::min(size.x, screen.width), std::min(size.y, screen.height));
    }
  }

  // 6. The box holds "--" only so far.
  RefreshUserCombo();

  // 7. Users, in the box at once: a click before the first tick would find
  // only "--" there.
  LoadUserList(g_ProgIniFile.GetUserListFile());
  RefreshUserCombo();

  // 8. Measurement: configuration file, CAN library and channel, worker.
  InitMeasurement(m_strMsg, g_ProgIniFile.GetConfigFile());

  // 9. The first tick fills the table and the box and shows the status.
  g_Measure.m_bListChanged = 1;
  g_Measure.m_bStatusChanged = 1;

  // 10.
  m_timer.Start(kTimerPeriodMs);
}

void CQuorin2010View::OnTimerEvent(wxTimerEvent& event) {
  OnTimer();
  event.Skip();
}

void CQuorin2010View::OnTimer() {
  if (m_bInTimer) return;
  m_bInTimer = 1;

  m_tNow = NowSeconds();
  if (static_cast<std::int32_t>(static_cast<std::uint32_t>(m_tNow) - static_cast<std::uint32_t>(m_tLastSecond)) >
      1) {
    m_bSecondElapsed = 1;
    m_tLastSecond = m_tNow;
  }

  g_Measure.Cycle(m_strMsg, m_bSecondElapsed);
  m_strMsg.clear();

  if (g_Measure.m_bNewValues) {
    g_Measure.m_bNewValues = 0;
    if (m_pGridResult) m_pGridResult->Refresh(2);
  }
  if (g_Measure.m_bStartTimeWritten) {
    g_Measure.m_bStartTimeWritten = 0;
    if (m_pGridResult) m_pGridResult->Refresh(1);
  }
  if (g_Measure.m_bListChanged) {
    g_Measure.m_bListChanged = 0;
    if (m_pGridResult) {
      // Rebuilt rows start from the column set's flags: a running channel's
      // cells must not become editable.
      m_pGridResult->UpdateTable();
      m_pGridResult->UpdateReadOnly(FALSE);
    }
    RefreshUserCombo();
  }
  if (g_Measure.m_bStatusChanged) {
    g_Measure.m_bStatusChanged = 0;
    if (!g_Measure.m_strConnection.empty()) m_controls.SetText(IDC_HW_STATUS, g_Measure.m_strConnection);
    g_Measure.m_bMeasurementOn = g_Measure.m_nRunningChannels > 0 ? 1 : 0;
    m_nFailingChannels = g_Measure.CountWriteFailures();
    m_nHungChannels = g_Measure.CountWriteHangs();
    m_nLateChannels = g_Measure.CountWriteLate();
    m_strStatusText =
        MeasStatusText(g_Measure.m_nRunningChannels, m_nFailingChannels, m_nHungChannels, m_nLateChannels);
    m_controls.SetText(IDC_MEAS_STATUS, m_strStatusText);
    if (m_pGridResult) m_pGridResult->Refresh(1);
  }
  ApplyStatusColours();

  m_bInTimer = 0;

  // Told once the timer's event has returned: the desktop does not run a
  // timer again while its own event is still being handled, so a box opened
  // in here would stop the measuring for as long as it stays open.
  const std::string failures = g_Measure.TakeWriteFailureMessage();
  if (!failures.empty()) CallAfter([failures] { AfxMessageBox(failures.c_str(), MB_OK | MB_ICONEXCLAMATION); });
  TellViewerFailures();
}

void CQuorin2010View::ApplyStatusColours() {
  const int connection = g_Measure.m_bConnectionOk ? 1 : 0;
  if (connection != m_shownConnection && m_edHwStatus != nullptr) {
    m_shownConnection = connection;
    m_edHwStatus->SetBackgroundColour(connection ? kGreen : kRed);
    m_edHwStatus->Refresh();
  }
  const int measurement = MeasStatusIsFault(m_nFailingChannels, m_nHungChannels, m_nLateChannels) ? 2
                          : g_Measure.m_bMeasurementOn                                             ? 1
                                                                                                   : 0;
  if (measurement != m_shownMeasurement && m_edMeasStatus != nullptr) {
    m_shownMeasurement = measurement;
    m_edMeasStatus->SetBackgroundColour(measurement == 2 ? kRed : measurement == 1 ? kGreen : wxNullColour);
    m_edMeasStatus->Refresh();
  }
}

// The bottom row at its narrowest, and the table with room for its headings
// and a row above it, at the margins of the anchors.
wxSize CQuorin2010View::GetMinimumFormSize() const {
  wxWindow* button = m_controls.Item(IDC_START_STOP);
  wxWindow* frameBox = m_controls.Item(IDC_STATUS_FRAME);
  if (button == nullptr || frameBox == nullptr) return m_formSize;
  const LayoutRecordRule& table = kMainFormLayout[0];
  const LayoutRecordRule& status = kMainFormLayout[2];
  const int width = m_formSize.x * kNarrowestFormPercent / 100;
  int tableHeight = m_controls.PixelRect(IDC_RESULT_GRID).GetHeight();
  if (m_pGridResult) {
    const wxGrid* grid = m_pGridResult->GetGridWindow();
    tableHeight = grid->GetColLabelSize() + grid->GetDefaultRowSize() + wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y) +
                  (grid->GetSize().y - grid->GetClientSize().y);
  }
  const int rowHeight = std::max(button->GetSize().y, frameBox->GetSize().y);
  const int height = table.top.offset + tableHeight - table.bottom.offset + rowHeight + status.bottom.offset;
  return wxSize(width, height);
}

void CQuorin2010View::OnSizeEvent(wxSizeEvent& event) {
  event.Skip();
  const wxSize client = GetClientSize();
  RecalcLayout(m_layout, kMainFormRecalcOrder, kMainFormLayoutCount, client.x, client.y);
}

// ---- Active user ----

void CQuorin2010View::FillUserCombo() {
  g_UserList.FillComboBox(&m_userEntries);
  if (m_cbActiveUser != nullptr) {
    m_cbActiveUser->Clear();
    for (const std::string& e : m_userEntries) m_cbActiveUser->Append(ToWx(e));
  }
  if (m_btnStartStop != nullptr) m_btnStartStop->Enable(g_UserList.GetActiveUserItem() != nullptr);
}

void CQuorin2010View::RefreshUserCombo() {
  FillUserCombo();
  g_UserList.ValidateActiveUser();
  const int entry = FindUserEntry(m_userEntries, g_UserList.GetActiveUserName());
  if (m_cbActiveUser != nullptr) m_cbActiveUser->SetSelection(entry >= 0 ? entry : wxNOT_FOUND);
}

void CQuorin2010View::OnSelendokActiveUser() {
  if (m_cbActiveUser != nullptr) {
    const int sel = m_cbActiveUser->GetSelection();
    if (sel >= 0 && sel < static_cast<int>(m_userEntries.size())) g_UserList.SetActiveUser(m_userEntries[sel].c_str());
  }
  RefreshUserCombo();
}

void CQuorin2010View::OnStartStopButton() {
  if (Dialogs().startStop(this) == kIdOk) {
    g_Measure.StartStop();
    if (m_pGridResult) m_pGridResult->Refresh(1);
  }
  RefreshUserCombo();
}

void CQuorin2010View::OnUserListButton() { OpenUserListDialog(); }

void CQuorin2010View::OpenUserListDialog() {
  Dialogs().userList(this);
  RefreshUserCombo();
}

void CQuorin2010View::WriteReport(LPCSTR text) { g_LogFile.Report(0, text, 0, nullptr); }

// ---- Menu commands and the access lock ----

BOOL CQuorin2010View::CheckAccess(int mode) {
  const char* refusal = AccessLockMessage(g_ProgIniFile.IsAdmin() != 0, g_Measure.IsMeasuring() != 0, mode);
  if (refusal == nullptr) return TRUE;
  m_strStatusText = refusal;
  AfxMessageBox(m_strStatusText.c_str(), MB_OK);
  return FALSE;
}

void CQuorin2010View::OnMeasStartStop() {
  if (g_UserList.ValidateActiveUser() < 1) {
    m_strStatusText = shelltext::kNoActiveUser;
    AfxMessageBox(m_strStatusText.c_str(), MB_OK);
    return;
  }
  OnStartStopButton();
}

void CQuorin2010View::OnAdminPassword() {
  if (Dialogs().password(this) == kIdOk) {
    m_strStatusText = shelltext::kLoginOk;
    AfxMessageBox(m_strStatusText.c_str(), MB_OK);
    GetSystemTime(&m_stAdminLogin);
    g_ProgIniFile.SetAdmin(TRUE);
  } else {
    m_strStatusText = shelltext::kLoginFailed;
    AfxMessageBox(m_strStatusText.c_str(), MB_OK);
    g_ProgIniFile.SetAdmin(FALSE);
  }
}

void CQuorin2010View::OnUserDirectory() {
  if (!CheckAccess(1)) return;
  const std::string start = FileExists(g_ProgIniFile.GetUserPath()) ? g_ProgIniFile.GetUserPath() : "/";
  std::string chosen;
  if (Dialogs().chooseFolder(shelltext::kUserDirCaption, g_ProgIniFile.GetBaseName(), start, &chosen) != 1) return;
  if (!FileExists(chosen.c_str()) || !AcceptUserDirectory(chosen)) return;
  // Only the first directory of a run completes what its start could not set up.
  const StartGaps gaps = m_bStartGapsClosed ? StartGaps{} : CurrentStartGaps();
  m_bStartGapsClosed = true;
  ApplyUserDirectory(chosen, gaps, ConfigTemplatePath());
  RefreshUserCombo();
}

void CQuorin2010View::OnConfigFile() {
  if (!CheckAccess(1)) return;
  // The chooser takes the folder and the bare name apart.
  const ChooserStart start =
      ChooserStartFor(g_ProgIniFile.GetConfigFile(), {g_ProgIniFile.GetUserPath(), FromWx(wxGetHomeDir())});
  std::string chosen;
  if (Dialogs().chooseFile(nullptr, shelltext::kConfigFileTitle, shelltext::kConfigFileFilter, "ini", start.folder,
                           start.name, &chosen) == kIdOk) {
    g_ProgIniFile.SetConfigFile(chosen.c_str());
  }
}

void CQuorin2010View::OnProgramOptions() { Dialogs().options(this); }

void CQuorin2010View::OnSetupResultTable() {
  if (Dialogs().gridSetup(&g_ProgIniFile.m_colsResult, shelltext::kResultTableName) != kIdOk || !m_pGridResult) {
    return;
  }
  m_pGridResult->SetupColumns();
  m_pGridResult->UpdateTable();
  m_pGridResult->UpdateReadOnly(FALSE);
}

// The report line alone would leave the user without a sign: a viewer that
// does not start is named in a box.
void CQuorin2010View::OnReportFileOpen() {
  const char* path = g_ProgIniFile.GetReportFile();
  if (OpenInNotepad(path) == -2) {
    m_strStatusText = StrFormat(shelltext::kNoViewer, path, GetTextViewer().c_str());
    AfxMessageBox(m_strStatusText.c_str(), MB_OK | MB_ICONEXCLAMATION);
  }
}

// A viewer that started and then failed is told like one that never
// started. Asked at every tick and told after it, as the write failures are:
// a viewer that runs for hours is never waited for.
void CQuorin2010View::TellViewerFailures() {
  for (const ViewerEnd& end : CollectViewerEnds()) {
    if (!end.Failed()) continue;
    const std::string text = StrFormat(shelltext::kViewerFailed, end.file.c_str(), end.viewer.c_str(),
                                       ViewerEndText(end).c_str());
    CallAfter([text] { AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION); });
  }
}

void CQuorin2010View::OnReportFileDelete() {
  if (!CheckAccess(1)) return;
  const char* path = g_ProgIniFile.GetReportFile();
  if (FileExists(path)) {
    m_strStatusText = StrFormat(shelltext::kAskDeleteReport, path);
    if (AfxMessageBox(m_strStatusText.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES &&
        std::remove(ToSystemPath(path).c_str()) != 0) {
      g_LogFile.Report(errno, shelltext::kReportDeleteFailed, __LINE__, __FILE__);
    }
  } else {
    m_strStatusText = StrFormat(shelltext::kReportMissing, path);
    AfxMessageBox(m_strStatusText.c_str(), MB_OK);
  }
}

void CQuorin2010View::OnErrorAcknowledge() {
  const DWORD errors = g_LogFile.GetErrorCount();
  if (errors != 0) {
    m_strStatusText = StrFormat(shelltext::kAskResetErrors, static_cast<int>(errors));
    if (AfxMessageBox(m_strStatusText.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES) g_LogFile.ResetErrors();
  } else {
    m_strStatusText = shelltext::kNoErrors;
    AfxMessageBox(m_strStatusText.c_str(), MB_OK);
  }
}

// ---- Printing ----

void CQuorin2010View::OnFilePrint(bool withDialog) {
  wxPrinter printer(&PrintData());
  CEmptyPrintout printout;
  if (printer.Print(this, &printout, withDialog)) PrintData() = printer.GetPrintDialogData();
}

void CQuorin2010View::OnFilePrintSetup() {
  wxPageSetupDialogData data(PrintData().GetPrintData());
  wxPageSetupDialog dlg(wxGetTopLevelParent(this), &data);
  if (dlg.ShowModal() == wxID_OK) PrintData().SetPrintData(dlg.GetPageSetupDialogData().GetPrintData());
}

void CQuorin2010View::OnFilePrintPreview() {
  auto* preview = new wxPrintPreview(new CEmptyPrintout, new CEmptyPrintout, &PrintData());
  if (!preview->IsOk()) {
    delete preview;
    return;
  }
  wxWindow* top = wxGetTopLevelParent(this);
  auto* frame = new wxPreviewFrame(preview, top, ToWx("Seitenansicht"), top->GetPosition(), top->GetSize());
  frame->Initialize();
  frame->Show();
}
