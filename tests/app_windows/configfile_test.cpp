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
#include "support/name_forms.h"
#include "window_wait.h"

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

// The chooser's file comes back as its path in memory; one whose name the
// program cannot keep is refused with a message and changes nothing.
TEST_F(ProgramTest, ChosenConfigFileNameMustHaveAFormInMemory) {
  PrepareUserDir(2);
  ASSERT_NE(Start(), nullptr);
  g_ProgIniFile.SetAdmin(TRUE);
  const auto choose = [&](const std::string& onDisk) {
    ASSERT_TRUE(WriteFileBytes(onDisk, ""));
    wxTEST_DIALOG(View()->OnConfigFile(), Drive<wxFileDialog>([&](wxFileDialog* dlg) {
                    // The desktop's chooser takes a path only while it is shown,
                    // once it has read the folder.
                    dlg->Show();
                    dlg->SetPath(wxString(onDisk.c_str(), wxConvFile));
                    EXPECT_TRUE(YieldUntil([&] { return !dlg->GetPath().empty(); })) << onDisk;
                    return wxID_OK;
                  }));
  };
  const NameForms& name = UmlautNames()[0];
  choose(dir_.file(name.disk + ".stp"));
  EXPECT_EQ(g_ProgIniFile.GetConfigFile(), dir_.file(name.memory + ".stp"));
  EXPECT_EQ(boxes_.count(), 0u) << boxes_.last().text;

  choose(dir_.file(kNameWithoutCp1252 + ".stp"));
  EXPECT_EQ(g_ProgIniFile.GetConfigFile(), dir_.file(name.memory + ".stp"));
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text.rfind("Der Pfad:\n\n" + dir_.file("??.stp") + "\n\nenthält Zeichen", 0), 0u)
      << boxes_.last().text;
}

}  // namespace
