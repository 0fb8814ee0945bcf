#pragma once
// The program's only view: the main form with the live channel table, the
// connection and measurement status fields, the active-user box, "START /
// STOP" and ">>". Its 100 ms timer drives the measurement: every tick runs
// one cycle of the controller and then brings the display up to date from
// the controller's change flags. The view also handles the menu commands
// that change where the program keeps its files, behind the access lock.

#include <wx/panel.h>
#include <wx/timer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ctrllayout.h"
#include "app/ctrllayout_wx.h"
#include "grid/templatedlg.h"
#include "platform/wintypes.h"

class CGridResultChan;
class wxChoice;
class wxTextCtrl;

class CQuorin2010View : public wxPanel {
 public:
  static constexpr int IDT_VIEW_UPDATE = 2001;
  static constexpr int kTimerPeriodMs = 100;

  explicit CQuorin2010View(wxWindow* parent);
  ~CQuorin2010View() override;
  CQuorin2010View(const CQuorin2010View&) = delete;
  CQuorin2010View& operator=(const CQuorin2010View&) = delete;

  // The second half of the start-up, once, before the main window is shown:
  // column sets, channel table, layout, user list, measurement, timer.
  void OnInitialUpdate();
  // The initial update has defined the four column sets: only then may the
  // end of the run write them into the options file.
  bool ColumnSetsDefined() const { return m_bColumnSetsDefined; }
  // One tick of the timer. A tick that arrives while another runs (from a
  // message box or dialog opened inside it) does nothing.
  void OnTimer();
  bool IsTimerRunning() const { return m_timer.IsRunning(); }

  // The form's controls by template id.
  wxWindow* Item(int id) const { return m_controls.Item(id); }
  std::string GetItemText(int id) const { return m_controls.GetText(id); }
  // The size of the form as its template lays it out.
  wxSize GetFormSize() const { return m_formSize; }
  // The bottom row shrinks as a whole down to this share of the form's
  // width, in percent: its texts still show, and the window fits a screen
  // 1024 pixels wide.
  static constexpr int kNarrowestFormPercent = 78;
  // The smallest size at which the bottom row fits whole below a table
  // that still shows its headings and a row; known after the initial update.
  wxSize GetMinimumFormSize() const;
  // The channel table; nullptr before the initial update or when it could
  // not be made.
  CGridResultChan* GetResultTable() const { return m_pGridResult.get(); }

  // The active-user box and the buttons beside it.
  void RefreshUserCombo();
  void FillUserCombo();
  void OnSelendokActiveUser();
  void OnStartStopButton();
  void OnUserListButton();
  void OpenUserListDialog();

  // A report line of the view (code 0, no source position).
  void WriteReport(LPCSTR text);

  // Menu commands.
  void OnMeasStartStop();
  void OnAdminPassword();
  void OnConfigFile();
  void OnProgramOptions();
  void OnSetupResultTable();
  void OnReportFileOpen();
  void OnUserDirectory();
  void OnReportFileDelete();
  void OnErrorAcknowledge();
  // The access lock: FALSE (after its message) without administrator right,
  // and in mode 1 also while the module measures.
  BOOL CheckAccess(int mode);

  // Printing: the view prints empty pages.
  void OnFilePrint(bool withDialog);
  void OnFilePrintPreview();
  // The printer setup of the framework.
  void OnFilePrintSetup();

  // UTC time of the last successful administrator login.
  SYSTEMTIME m_stAdminLogin{};

 private:
  void OnTimerEvent(wxTimerEvent& event);
  void OnSizeEvent(wxSizeEvent& event);
  // The status fields' colours: connection green or red, measurement green,
  // red while a running channel cannot write its file or its disk does not
  // answer or has not kept pace for long, and while a stopped channel's last
  // values wait for such a disk, or the field's own.
  void ApplyStatusColours();
  // The report file's viewers that have ended with a fault, each in a box.
  void TellViewerFailures();

  std::unique_ptr<CGridResultChan> m_pGridResult;
  std::string m_strMsg;         // handed to the controller, emptied after every tick
  std::string m_strStatusText;  // the measurement status text
  BYTE m_bSecondElapsed = 0;    // the connect permission, given from the first tick on
  std::int32_t m_tLastSecond = 0;
  std::int32_t m_tNow = 0;
  BYTE m_bInTimer = 0;

  // The anchored controls: the channel table, "START / STOP", the status
  // frame, the two status fields, the active-user box, the three labels, ">>".
  CCtrlLayout m_layout[kMainFormLayoutCount];
  CWxLayoutWnd m_layoutWnd[kMainFormLayoutCount];
  CWxLayoutWnd m_layoutParent;

  wxTimer m_timer;
  CTemplateControls m_controls;
  wxSize m_formSize;
  wxTextCtrl* m_edHwStatus = nullptr;
  wxTextCtrl* m_edMeasStatus = nullptr;
  wxChoice* m_cbActiveUser = nullptr;
  wxWindow* m_btnStartStop = nullptr;
  std::vector<std::string> m_userEntries;  // the entries of the active-user box
  int m_shownConnection = -1;              // colour state last applied, -1 none yet
  int m_shownMeasurement = -1;
  int m_nFailingChannels = 0;  // at the last status change
  int m_nHungChannels = 0;     // whose disk does not answer, stopped ones too
  int m_nLateChannels = 0;     // whose disk has not kept pace for long
  bool m_bStartGapsClosed = false;  // a user directory was chosen in this run
  bool m_bColumnSetsDefined = false;
};
