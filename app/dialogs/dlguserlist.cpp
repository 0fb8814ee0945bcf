#include "app/dialogs/dlguserlist.h"

#include <wx/grid.h>

#include "app/dialogs/dialogs.h"
#include "app/dialogs/griduserlist.h"
#include "grid/wxtext.h"
#include "platform/msgbox.h"
#include "resources/tmpl_userlist.h"
#include "settings/proginifile.h"
#include "tools_source/strtools.h"

CDlgUserList::CDlgUserList(wxWindow* pParent) : CTemplateDialog(pParent, kTmplUserList) {
  Bind(WM_UPDATE_GRID, &CDlgUserList::OnUpdateGrid, this);
}

CDlgUserList::~CDlgUserList() = default;

bool CDlgUserList::OnInitDialog() {
  if (!m_pGrid) {
    m_listCopy = g_UserList;
    m_pGrid = std::make_unique<CGridUserList>(this, &g_ProgIniFile.m_colsUser, &m_listCopy);
    m_pGrid->AttachToControl(this, IDC_USERLIST_GRID);
    m_pGrid->SetPaintEnabled(TRUE);
    m_pGrid->UpdateTable();
    m_pGrid->SelectCell(0, 0);
  }
  ShowListState();
  SetTitle(ToWx(g_ProgIniFile.IsAdmin() ? "Benutzerliste - Administrator Modus" : "Benutzerliste"));
  // The table is what the user works with; the two fields only show.
  if (m_pGrid && m_pGrid->GetGridWindow() != nullptr) {
    m_pGrid->GetGridWindow()->SetFocus();
    return false;
  }
  return true;
}

void CDlgUserList::ShowListState() {
  m_strActiveUser = m_listCopy.GetActiveUserName();
  m_nUserCount = static_cast<DWORD>(m_listCopy.GetCount());
  SetItemText(IDC_USERLIST_ACTIVE, m_strActiveUser);
  SetItemText(IDC_USERLIST_COUNT, StrFormat("%u", static_cast<unsigned>(m_nUserCount)));
}

void CDlgUserList::OnUpdateGrid(wxCommandEvent& event) {
  if (event.GetInt() == 1) ShowListState();
}

void CDlgUserList::OnOK() {
  if (m_pGrid) {
    // An edit still open is taken first; one the table refuses keeps the dialog open.
    if (!m_pGrid->EndCellEdit(FALSE)) return;
    g_UserList = m_listCopy;
  }
  const char* file = g_ProgIniFile.GetUserListFile();
  if (g_UserList.Save(file) < 0 && file[0] != '\0') {
    AfxMessageBox(StrFormat("Die Benutzerliste konnte nicht gespeichert werden:\n%s\n%s", file,
                            g_UserList.GetSaveFailureText().c_str())
                      .c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
  }
  EndDialog(kIdOk);
}

int RunUserListDialog(wxWindow* parent) {
  CDlgUserList dlg(parent);
  return dlg.DoModal();
}
