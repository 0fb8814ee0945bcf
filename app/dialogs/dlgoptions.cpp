#include "app/dialogs/dlgoptions.h"

#include <wx/gdicmn.h>

#include "app/dialogs/dialogs.h"
#include "resources/tmpl_options.h"
#include "resources/version.h"
#include "settings/proginifile.h"
#include "tools_source/strtools.h"

std::string ScreenSizeText(int width, int height) {
  if (width <= 0 || height <= 0) return "--";
  return StrFormat("Bildschirm Auflösung (BxH): %d x %d", width, height);
}

CDlgOptions::CDlgOptions(wxWindow* parent) : CTemplateDialog(parent, kTmplOptions) {
  Bind(wxEVT_BUTTON, &CDlgOptions::OnDefault, this, IDC_DEFAULT);
}

bool CDlgOptions::OnInitDialog() {
  FillFields();
  return true;
}

// A snapshot: paths changed elsewhere show the next time.
void CDlgOptions::FillFields() {
  m_strUserDir = g_ProgIniFile.GetUserPath();
  m_strReportFile = g_ProgIniFile.GetReportFile();
  m_strConfigFile = g_ProgIniFile.GetConfigFile();
  m_strOptionsFile = g_ProgIniFile.GetOptionsFile();
  m_strUserListFile = g_ProgIniFile.GetUserListFile();
  const wxSize screen = wxGetDisplaySize();
  m_strScreenSize = ScreenSizeText(screen.GetWidth(), screen.GetHeight());
  m_strVersion = GetVersionText();

  SetItemText(IDC_OPT_USERDIR, m_strUserDir);
  SetItemText(IDC_OPT_REPORTFILE, m_strReportFile);
  SetItemText(IDC_OPT_SCREEN, m_strScreenSize);
  SetItemText(IDC_OPT_VERSION, m_strVersion);
  SetItemText(IDC_OPT_OPTIONSFILE, m_strOptionsFile);
  SetItemText(IDC_OPT_CONFIG, m_strConfigFile);
  SetItemText(IDC_OPT_USERLIST, m_strUserListFile);
}

// Takes effect at once: Cancel does not give the right back.
void CDlgOptions::OnDefault(wxCommandEvent&) {
  g_ProgIniFile.SetDefaults();
  FillFields();
}

int RunOptionsDialog(wxWindow* parent) {
  return RunModal<CDlgOptions>(parent);
}
