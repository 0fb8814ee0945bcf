#include "app/dialogs/dlgsetpassw.h"

#include "app/dialogs/dialogs.h"
#include "app/dialogs/passwordcheck.h"
#include "resources/tmpl_setpassw.h"
#include "settings/user.h"

CDlgSetPassw::CDlgSetPassw(wxWindow* parent) : CTemplateDialog(parent, kTmplSetPassw) {}

bool CDlgSetPassw::OnInitDialog() {
  m_strPassword.clear();
  SetItemText(IDC_PASSWORD, m_strPassword);
  Item(IDC_PASSWORD)->SetFocus();
  return false;
}

// A wrong password closes the dialog as Cancel would, without a message of its own.
void CDlgSetPassw::OnOK() {
  m_strPassword = GetItemText(IDC_PASSWORD);
  const bool right = AdminPasswordMatches(m_strPassword, g_UserList.GetAdminPassword());
  m_strPassword.clear();
  EndDialog(right ? kIdOk : kIdCancel);
}

int RunPasswordDialog(wxWindow* parent) {
  return RunModal<CDlgSetPassw>(parent);
}
