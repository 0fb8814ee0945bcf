#include "app/dialogs/aboutdlg.h"

#include "resources/tmpl_about.h"
#include "resources/version.h"

CAboutDlg::CAboutDlg(wxWindow* parent) : CTemplateDialog(parent, kTmplAbout) {}

bool CAboutDlg::OnInitDialog() {
  SetItemText(IDC_ABOUT_VERSION, GetVersionText());
  SetItemText(IDC_ABOUT_REVISION, GetRevisionText());
  return true;
}

int RunAboutDialog(wxWindow* parent) {
  CAboutDlg dlg(parent);
  return dlg.DoModal();
}
