#include "app/dialogs/dlgstartstop.h"

#include "app/dialogs/dialogs.h"
#include "app/dialogs/gridresultchan.h"
#include "measure/qorn_meas.h"
#include "resources/tmpl_startstop.h"
#include "settings/proginifile.h"
#include "settings/user.h"

namespace {

constexpr char kNoUser[] = "Fehler";

}  // namespace

CDlgStartStop::CDlgStartStop(wxWindow* parent) : CTemplateDialog(parent, kTmplStartStop) {}

CDlgStartStop::~CDlgStartStop() = default;

bool CDlgStartStop::OnInitDialog() {
  m_pActiveUser = g_UserList.GetActiveUserItem();
  if (m_pActiveUser != nullptr) {
    m_strUserName = m_pActiveUser->GetShortName();
    m_strDataDir = m_pActiveUser->GetDataDir();
    m_strNameFormat = m_pActiveUser->GetDataName();
  } else {
    m_strUserName = m_strDataDir = m_strNameFormat = kNoUser;
  }
  SetItemText(IDC_START_USERNAME, m_strUserName);
  SetItemText(IDC_START_DATADIR, m_strDataDir);
  SetItemText(IDC_START_NAMEFORMAT, m_strNameFormat);
  if (m_pGrid) return true;

  // The copy's channels are never opened: a running one shows as running.
  m_listCopy.Copy(g_Measure.m_ChanList);
  auto grid = std::make_unique<CGridResultChan>(this, &g_ProgIniFile.m_colsStart, CHANGRID_START, &m_listCopy);
  if (!grid->AttachToControl(this, IDC_START_GRID)) return true;
  grid->SetPaintEnabled(TRUE);
  grid->UpdateTable();
  grid->UpdateReadOnly(m_bFileNameLocked);
  m_pGrid = std::move(grid);
  return true;
}

void CDlgStartStop::OnOK() {
  // A name still in the cell editor counts; a refused one keeps the dialog open.
  if (m_pGrid && m_pGrid->IsEditing() && !m_pGrid->EndCellEdit(FALSE)) return;

  // A refusal leaves the controller's list untouched; the copy keeps the
  // paths just built and a new OK builds them again.
  m_listCopy.BuildDataFilePaths();
  if (m_pGrid) m_pGrid->RepaintAll();
  if (m_listCopy.CheckDuplicateFiles() > 0) return;
  if (m_listCopy.ConfirmOverwrite() > 0) return;
  g_Measure.m_ChanList.CopyFileNames(m_listCopy);
  EndDialog(kIdOk);
}

int RunStartStopDialog(wxWindow* parent) {
  return RunModal<CDlgStartStop>(parent);
}
