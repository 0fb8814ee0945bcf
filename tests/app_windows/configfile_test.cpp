// "Konfigurations File auswählen": where the real file chooser opens, and
// what a chosen path changes.

#include <wx/filedlg.h>

#include <string>

#include "app/dialogs/dlgoptions.h"
#include "app/dialogs/dlgsetmeas.h"
#include "app/shellrules.h"
#include "dialog_driving.h"
#include "grid/wxtext.h"
#include "program_fixture.h"
#include "resources/tmpl_options.h"
#include "resources/tmpl_setmeas.h"

namespace {

// The chooser is handed the configuration's folder and its bare name apart:
// a name with its folder makes wx assert.
TEST_F(ProgramTest, ConfigFileChooserOpensInTheConfigurationsFolder) {
  PrepareUserDir(2);
  ASSERT_NE(Start(), nullptr);
  g_ProgIniFile.SetAdmin(TRUE);
  std::string given;
  wxTEST_DIALOG(View()->OnConfigFile(), Drive<wxFileDialog>([&](wxFileDialog* dlg) {
                  given = FromWx(dlg->GetDirectory()) + "|" + FromWx(dlg->GetFilename()) + "|" +
                          FromWx(dlg->GetMessage()) + "|" + FromWx(dlg->GetWildcard());
                  return wxID_CANCEL;
                }));
  EXPECT_EQ(given, UserDir() + "|KELVIX.STP|KelVIX Konfigurations File ausw\xE4hlen...|" +
                       "Konfig (*.stp)|*.stp|all files|*.*");
  EXPECT_STREQ(g_ProgIniFile.GetConfigFile(), UserFile("KELVIX.STP").c_str());
}

TEST_F(ProgramTest, ChosenConfigFileIsShownButTheSetupWritesTheOneReadAtStart) {
  PrepareUserDir(2);
  ASSERT_NE(Start(), nullptr);
  g_ProgIniFile.SetAdmin(TRUE);
  const std::string chosen = dir_.file("anders.stp");
  ASSERT_TRUE(WriteFileBytes(chosen, ""));
  Dialogs().chooseFile = [&](wxWindow*, const std::string&, const std::string&, const std::string&,
                             const std::string&, const std::string&, std::string* path) {
    *path = chosen;
    return kIdOk;
  };
  View()->OnConfigFile();
  EXPECT_STREQ(g_ProgIniFile.GetConfigFile(), chosen.c_str());

  std::string shown;
  wxTEST_DIALOG(View()->OnProgramOptions(), Drive<CDlgOptions>([&](CDlgOptions* dlg) {
                  shown = dlg->GetItemText(IDC_OPT_CONFIG);
                  return kIdCancel;
                }));
  EXPECT_EQ(shown, chosen);

  int result = 0;
  wxTEST_DIALOG(frame_->OnMeasSetup(), Drive<CDlgSetMeas>([&](CDlgSetMeas* dlg) {
                  dlg->SetItemText(IDC_SETMEAS_INTERVAL, "7");
                  ClickButton(dlg->Item(1));
                  return result = dlg->GetReturnCode();
                }));
  EXPECT_EQ(result, kIdOk);
  EXPECT_NE(ReadFileBytes(UserFile("KELVIX.STP")).find("Samplingrate[s]=7\r\n"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(chosen), "");
  EXPECT_EQ(boxes_.count(), 0u) << boxes_.last().text;
}

}  // namespace
