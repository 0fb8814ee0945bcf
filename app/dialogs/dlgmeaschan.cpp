#include "app/dialogs/dlgmeaschan.h"

#include "app/dialogs/dialogs.h"
#include "app/dialogs/gridresultchan.h"
#include "measure/qorn_meas.h"
#include "platform/msgbox.h"
#include "resources/tmpl_measchan.h"
#include "settings/proginifile.h"
#include "tools_source/strtools.h"

namespace {

constexpr char kMsgNotWritten[] =
    "Konfigurationsfile <%s> konnte nicht geschrieben werden - die Änderungen gelten nur bis zum Programmende!";

}  // namespace

MeasChanLock MeasChanLockState(bool admin, bool measuring) {
  if (!admin) return {"Parameter Gesperrt - Keine Admin Rechte", false};
  if (!measuring) return {"Parameter Freigabe", true};
  return {"Parameter Gesperrt - Messung läuft", false};
}

void TakeChannelSetup(CMeasChanList& target, const CMeasChanList& edited) {
  if (&target == &edited) return;
  for (int p = 1; p <= target.GetCount() && p <= edited.GetCount(); ++p) {
    CMeasChan* to = target.GetAt(p);
    const CMeasChan* from = edited.GetAt(p);
    if (to == nullptr || from == nullptr) break;
    to->SetName(from->GetName());
    to->SetEnabled(from->IsEnabled());
    to->SetR0(from->GetR0());
  }
}

CDlgMeasChan::CDlgMeasChan(wxWindow* parent) : CTemplateDialog(parent, kTmplMeasChan) {}

CDlgMeasChan::~CDlgMeasChan() = default;

bool CDlgMeasChan::OnInitDialog() {
  if (!m_pGrid) {
    m_listCopy.Copy(g_Measure.m_ChanList);
    auto grid = std::make_unique<CGridResultChan>(this, &g_ProgIniFile.m_colsSetup, CHANGRID_SETUP, &m_listCopy);
    if (grid->AttachToControl(this, IDC_MEASCHAN_GRID)) {
      grid->SetPaintEnabled(TRUE);
      grid->SetupColumns();
      grid->UpdateTable();
      grid->UpdateReadOnly(FALSE);
      m_pGrid = std::move(grid);
    }
  }
  // Decided once: a later change of rights or measurement does not unlock.
  const MeasChanLock lock = MeasChanLockState(g_ProgIniFile.IsAdmin() != 0, g_Measure.IsMeasuring() != 0);
  m_bUnlocked = lock.okEnabled;
  EnableItem(kIdOk, m_bUnlocked);
  m_strLockState = lock.text;
  SetItemText(IDC_MEASCHAN_LOCK, m_strLockState);
  return true;
}

void CDlgMeasChan::OnOK() {
  // Enter reaches here also while the OK button is disabled.
  if (!m_bUnlocked) return;
  if (m_pGrid && m_pGrid->IsEditing() && !m_pGrid->EndCellEdit(FALSE)) return;

  TakeChannelSetup(g_Measure.m_ChanList, m_listCopy);
  // The main table shows the enabled channels only after a rebuild.
  g_Measure.m_bListChanged = 1;
  if (g_Measure.WriteConfig() < 0) {
    AfxMessageBox(StrFormat(kMsgNotWritten, g_Measure.GetConfigFile()).c_str(), MB_OK | MB_ICONEXCLAMATION);
  }
  EndDialog(kIdOk);
}

int RunMeasChanDialog(wxWindow* parent) {
  return RunModal<CDlgMeasChan>(parent);
}
