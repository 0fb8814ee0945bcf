#include "app/dialogs/dlgoptions.h"

#include <gtest/gtest.h>
#include <wx/display.h>

#include <string>

#include "resources/tmpl_options.h"
#include "settings/proginifile.h"
#include "support/temp_dir.h"
#include "dialog_driving.h"

namespace {

class OptionsDialog : public ::testing::Test {
 protected:
  ~OptionsDialog() override {
    if (dlg_ != nullptr) dlg_->Destroy();
    g_ProgIniFile.SetAdmin(FALSE);
    SetPaths("", "", "", "", "");
  }
  static void SetPaths(const std::string& dir, const std::string& report, const std::string& config,
                       const std::string& options, const std::string& users) {
    g_ProgIniFile.SetUserPath(dir.c_str());
    g_ProgIniFile.SetReportFile(report.c_str());
    g_ProgIniFile.SetConfigFile(config.c_str());
    g_ProgIniFile.SetOptionsFile(options.c_str());
    g_ProgIniFile.SetUserListFile(users.c_str());
  }
  void Open() {
    dlg_ = new CDlgOptions(nullptr);
    dlg_->Initialize();
    dlg_->Show();
  }
  void Click(int id) { ClickButton(dlg_->Item(id)); }
  std::string Paths() const {
    std::string out;
    for (int id : {IDC_OPT_USERDIR, IDC_OPT_OPTIONSFILE, IDC_OPT_REPORTFILE, IDC_OPT_USERLIST, IDC_OPT_CONFIG}) {
      out += dlg_->GetItemText(id) + "|";
    }
    return out;
  }
  CDlgOptions* dlg_ = nullptr;
};

TEST_F(OptionsDialog, WithoutUserDirectoryEveryPathIsEmpty) {
  Open();
  EXPECT_EQ(Paths(), "|||||");
  EXPECT_EQ(dlg_->GetItemText(IDC_OPT_VERSION), "KELVIX - Version: V1.4 - Revision 1 (13.03.2022)");
  const wxRect screen = wxDisplay(0u).GetGeometry();
  EXPECT_EQ(dlg_->GetItemText(IDC_OPT_SCREEN),
            "Bildschirm Aufl\xF6sung (BxH): " + std::to_string(screen.width) + " x " + std::to_string(screen.height));
  EXPECT_EQ(ScreenSizeText(0, 0), "--");
}

TEST_F(OptionsDialog, UserDirectoryPathsAndDefaultTakingTheRightAway) {
  TempDir dir;
  g_ProgIniFile.SetUserPath(dir.path().c_str());
  g_ProgIniFile.SetBaseName("KELVIX");
  g_ProgIniFile.BuildFileNames();
  g_ProgIniFile.SetAdmin(TRUE);
  Open();
  const std::string d = dir.path();
  const std::string expected =
      d + "|" + d + "/KELVIX.OPT|" + d + "/KELVIX.LOG|" + d + "/KELVIX.USR|" + d + "/KELVIX.STP|";
  EXPECT_EQ(Paths(), expected);

  Click(IDC_DEFAULT);
  EXPECT_EQ(g_ProgIniFile.IsAdmin(), 0);
  EXPECT_EQ(Paths(), expected);
  EXPECT_TRUE(dlg_->IsShown());
  Click(2);
  EXPECT_EQ(dlg_->GetReturnCode(), kIdCancel);
  EXPECT_EQ(g_ProgIniFile.IsAdmin(), 0);
}

}  // namespace
