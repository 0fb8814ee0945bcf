// The whole program once through, with its own dialogs: start on the
// simulated module, add a user, start two channels, watch the values
// arrive in the window and in the data files, stop them and close; and a
// new installation set up from an empty settings store up to a measurement.

#include <wx/choice.h>
#include <wx/dirctrl.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs/dlgsetpassw.h"
#include "app/dialogs/dlgstartstop.h"
#include "app/dialogs/dlguserlist.h"
#include "app/dialogs/pathdialog.h"
#include "app/dialogs/gridresultchan.h"
#include "app/dialogs/griduserlist.h"
#include "app/programsettings.h"
#include "app/shellrules.h"
#include "grid/wxtext.h"
#include "measure/qorn_datafile.h"
#include "dialog_driving.h"
#include "program_fixture.h"
#include "resources/menu_mainframe.h"
#include "resources/tmpl_mainform.h"
#include "resources/tmpl_setpassw.h"
#include "support/name_forms.h"

namespace {

const wxColour kGreen(0, 255, 0);

// Types into a cell of a table and leaves the editor with Enter.
void Type(CUGCtrl& grid, int col, int row, const std::string& text) {
  grid.GotoCell(col, row);
  ASSERT_EQ(grid.BeginCellEdit(), 0) << col << "/" << row;
  auto* editor = dynamic_cast<wxTextCtrl*>(grid.GetEditWindow());
  ASSERT_NE(editor, nullptr);
  editor->ChangeValue(ToWx(text));
  EXPECT_TRUE(grid.EndCellEdit(FALSE)) << text;
}

// Records in a data file and the user named in its header; -1 records when
// the file cannot be read.
struct DataFileState {
  long records = -1;
  std::string user;
  float last = 0;
};
DataFileState ReadDataFile(const std::string& path) {
  DataFileState s;
  CDataFile reader;
  if (reader.Open(path.c_str(), FALSE, TRUE, FALSE, FALSE, FALSE) != 0 || reader.ReadHeader() != 0) return s;
  s.records = static_cast<long>(reader.GetRecordCount());
  s.user = reader.GetUserName();
  if (s.records > 0 && reader.LoadData() == 0 && reader.GetRecord(static_cast<int>(s.records) - 1) == 0) {
    s.last = reader.GetReadValue();
  }
  return s;
}

class WholeProgram : public ProgramTest {
 protected:
  // A menu command as the menu bar sends it.
  void Menu(int id) {
    wxCommandEvent command(wxEVT_MENU, WxCommandId(id));
    command.SetEventObject(frame_);
    frame_->ProcessWindowEvent(command);
  }
  // The user's choice of an entry of the active-user box.
  void ChooseActiveUser(const char* name) {
    auto* box = dynamic_cast<wxChoice*>(View()->Item(IDC_ACTIVE_USER));
    ASSERT_NE(box, nullptr);
    const int entry = box->FindString(ToWx(name));
    ASSERT_NE(entry, wxNOT_FOUND) << name;
    box->SetSelection(entry);
    wxCommandEvent chosen(wxEVT_CHOICE, box->GetId());
    chosen.SetEventObject(box);
    chosen.SetInt(entry);
    box->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_STREQ(g_UserList.GetActiveUserName(), name);
  }

  // ">>": in the user list, which holds `before` users, a right-click on
  // (at, at) (-1: the blank area) adds one; her fields are typed, a double
  // click on her data folder opens the folder chooser, which takes dataDir;
  // then OK.
  void AddUser(int at, int before, const std::vector<std::pair<int, std::string>>& typed,
               const std::string& dataDir) {
    wxTEST_DIALOG(
        ClickButton(View()->Item(IDC_USER_LIST)),
        Drive<CDlgUserList>([&](CDlgUserList* dlg) {
          CGridUserList& grid = *dlg->GetGrid();
          EXPECT_EQ(grid.GetRowCount(), before);
          grid.SetMenuPresenter([](const CUGMenu&, const wxPoint&) -> UINT { return ID_GRID_USER_ADD; });
          EXPECT_EQ(grid.ShowContextMenu(at, at, wxPoint(5, 5)), static_cast<UINT>(ID_GRID_USER_ADD));
          EXPECT_EQ(grid.GetRowCount(), before + 1);
          const CGridColInfo& cols = g_ProgIniFile.m_colsUser;
          for (const auto& [id, text] : typed) Type(grid, ColumnOf(cols, id), before, text);
          grid.OnCellDoubleClick(ColumnOf(cols, USERCOL_DATA_DIR), before, wxRect(), wxPoint(), FALSE);
          ClickButton(dlg->Item(1));
          return dlg->GetReturnCode();
        }),
        Drive<CPathDialogSub>([&](CPathDialogSub* sub) {
          sub->GetEdit()->SetValue(ToWx(dataDir));
          ClickButton(sub->Item(1));
          return sub->GetReturnCode();
        }));
  }

  // Ticks "Aktion" of the channels in rows 0 and 1 of the start/stop
  // dialog that START / STOP opens, then OK.
  void ToggleBothChannels() {
    int result = 0;
    wxTEST_DIALOG(ClickButton(View()->Item(IDC_START_STOP)), Drive<CDlgStartStop>([&](CDlgStartStop* dlg) {
                    const int action = ColumnOf(g_ProgIniFile.m_colsStart, CHANCOL_ACTION);
                    for (int row : {0, 1}) EXPECT_TRUE(dlg->GetGrid()->ToggleCheckBox(action, row)) << row;
                    ClickButton(dlg->Item(1));
                    return result = dlg->GetReturnCode();
                  }));
    EXPECT_EQ(result, kIdOk);
  }
};

TEST_F(WholeProgram, AddUserMeasureTwoChannelsStopAndClose) {
  ResetShellDialogs();
  PrepareUserDir(2, {"Demo"});
  const std::string annaDir = dir_.file("anna");
  std::filesystem::create_directories(annaDir);
  canSimModuleSetDrift(0, 0);
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(TickUntil([] { return g_Measure.m_bConnectionOk != 0 && g_Measure.GetParamState() == 0; }));

  // ">>": the user list; a new user becomes Anna with her own folder and
  // file names after the channel.
  AddUser(0, 1, {{USERCOL_SHORT_NAME, "Anna"}, {USERCOL_FULL_NAME, "Anna Alt"}, {USERCOL_DATA_NAME, "&CH.dat"}},
          annaDir);
  ASSERT_EQ(g_UserList.GetCount(), 2);
  EXPECT_STREQ(g_UserList.GetUser(2)->GetDataDir(), annaDir.c_str());

  // Anna in the active-user box; START / STOP opens for her.
  ChooseActiveUser("Anna");
  ASSERT_TRUE(View()->Item(IDC_START_STOP)->IsEnabled());

  ToggleBothChannels();
  ASSERT_EQ(g_Measure.m_ChanList.CountRunning(), 2);
  const std::string files[] = {annaDir + "/Kanal 1.dat", annaDir + "/Kanal 2.dat"};
  for (int p : {1, 2}) EXPECT_EQ(g_Measure.m_ChanList.GetAt(p)->GetDataFilePath(), files[p - 1]);

  ASSERT_TRUE(TickUntil([] {
    return g_Measure.m_ChanList.GetAt(1)->GetCountSinceStart() > 2 &&
           g_Measure.m_ChanList.GetAt(2)->GetCountSinceStart() > 2;
  }));
  Tick();
  EXPECT_EQ(View()->GetItemText(IDC_MEAS_STATUS), "Messung Ein (2 Kan\xE4le)");
  EXPECT_EQ(FieldColour(IDC_MEAS_STATUS), kGreen);
  // Inputs 1 and 2 of the module stay at 21.0 and 21.5 degC.
  CGridResultChan* table = View()->GetResultTable();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->GetRowCount(), 2);
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    EXPECT_STREQ(table->GetCellText(0, row), "Messung");
    const std::string temp = table->GetCellText(1, row);
    ASSERT_FALSE(temp.empty());
    EXPECT_NEAR(std::stod(temp), 21.0 + 0.5 * row, 0.05) << temp;
  }

  DataFileState first[2];
  for (int i : {0, 1}) {
    SCOPED_TRACE(files[i]);
    first[i] = ReadDataFile(files[i]);
    EXPECT_GT(first[i].records, 0);
    EXPECT_EQ(first[i].user, "Anna");
    EXPECT_NEAR(first[i].last, 21.0 + 0.5 * i, 0.05);
  }
  const DWORD counted = g_Measure.m_ChanList.GetAt(2)->GetCountSinceStart();
  ASSERT_TRUE(TickUntil([&] { return g_Measure.m_ChanList.GetAt(2)->GetCountSinceStart() >= counted + 3; }));
  for (int i : {0, 1}) EXPECT_GE(ReadDataFile(files[i]).records, first[i].records + 2) << files[i];

  // Both stopped through the dialog again.
  ToggleBothChannels();
  EXPECT_EQ(g_Measure.m_ChanList.CountRunning(), 0);
  Tick();
  EXPECT_EQ(View()->GetItemText(IDC_MEAS_STATUS), "Messung AUS");
  EXPECT_FALSE(HasOwnColour(IDC_MEAS_STATUS));
  EXPECT_FALSE(g_Measure.IsMeasuring());
  EXPECT_EQ(boxes_.count(), 0u) << boxes_.last().text;

  boxes_.Push(IDYES);
  ASSERT_TRUE(CloseProgram(false));
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Programm wirklich beenden J/N ?"});
  EXPECT_EQ(EndProgram(), 0);

  const std::string users = ReadFileBytes(UserFile("KELVIX.USR"));
  EXPECT_NE(users.find("ShortName=Demo\r\n"), std::string::npos) << users;
  EXPECT_NE(users.find("[USER-2]\r\nShortName=Anna\r\nFullName=Anna Alt\r\nDataDir=" + annaDir +
                       "\r\nDataName=&CH.dat\r\n"),
            std::string::npos)
      << users;
  const std::string opt = ReadFileBytes(UserFile("KELVIX.OPT"));
  for (const char* section : {"[GRID_USER]", "[GRID_RESULT]", "[GRID_SETUP]", "[GRID_START]"}) {
    EXPECT_NE(opt.find(section), std::string::npos) << section;
  }
  EXPECT_NE(ReadFileBytes(UserFile("KELVIX.LOG")).find("Programm Stop durch User: Anna"), std::string::npos);
}

// A new installation: no settings store, no user directory. The
// administrator logs in with the shipped default password, chooses a new
// user directory, which gets its configuration from the template, adds the
// first user, and she measures.
TEST_F(WholeProgram, NewInstallationIsSetUpThroughItsOwnDialogs) {
  ResetShellDialogs();
  // The settings as they ship: the file beside the built program is the user's.
  ProgramSettings settings = LoadProgramSettings(KELVIX_SHIPPED_SETTINGS);
  ASSERT_FALSE(settings.defaultAdminPassword.empty());
  // The installation names the stand-in library in [CAN] Library.
  settings.canLibrary = KELVIX_SIM_CANLIB;
  ApplyProgramSettings(settings);
  const std::string home = dir_.file("kelvix daten");
  const std::string evaDir = home + "/Eva";
  canSimModuleSetDrift(0, 0);
  ASSERT_NE(Start(), nullptr);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text.rfind("Fehler Open: ", 0), 0u) << boxes_.last().text;
  EXPECT_EQ(GetProfileString("Settings", "UserPath", ""), "");

  // "Einstellungen / Administrator Passwort eingeben".
  wxTEST_DIALOG(Menu(ID_ADMIN_PASSWORD), Drive<CDlgSetPassw>([&](CDlgSetPassw* dlg) {
                  dlg->SetItemText(IDC_PASSWORD, settings.defaultAdminPassword);
                  ClickButton(dlg->Item(1));
                  return dlg->GetReturnCode();
                }));
  EXPECT_EQ(boxes_.last().text, shelltext::kLoginOk);
  ASSERT_EQ(g_ProgIniFile.IsAdmin(), 1);

  // "Benutzer Verzeichnis auswählen": the chooser starts on the root; a new
  // folder is typed and created.
  boxes_.Clear();
  boxes_.Push(IDYES);
  wxTEST_DIALOG(Menu(ID_USER_DIRECTORY), Drive<CPathDialogSub>([&](CPathDialogSub* sub) {
                  EXPECT_EQ(sub->GetEdit()->GetValue(), wxString("/"));
                  EXPECT_TRUE(sub->Item(1)->IsEnabled());
                  sub->GetEdit()->SetValue(ToWx(home));
                  ClickButton(sub->Item(1));
                  return sub->GetReturnCode();
                }));
  ASSERT_EQ(boxes_.count(), 1u) << boxes_.last().text;  // only the question to create it
  EXPECT_EQ(GetProfileString("Settings", "UserPath", ""), home);
  EXPECT_EQ(ReadFileBytes(home + "/KELVIX.STP"), ReadFileBytes(ConfigTemplatePath()));
  ASSERT_TRUE(TickUntil([] { return g_Measure.m_bConnectionOk != 0 && g_Measure.GetParamState() == 0; }));
  ASSERT_NE(View()->GetResultTable(), nullptr);
  EXPECT_EQ(View()->GetResultTable()->GetRowCount(), 6);

  // ">>": the first user, Eva, with a new data folder, through the menu of
  // the empty table's blank area.
  boxes_.Push(IDYES);
  AddUser(-1, 0, {{USERCOL_SHORT_NAME, "Eva"}, {USERCOL_DATA_NAME, "&CH.dat"}}, evaDir);
  ASSERT_EQ(g_UserList.GetCount(), 1);
  ChooseActiveUser("Eva");
  ASSERT_TRUE(View()->Item(IDC_START_STOP)->IsEnabled());

  ToggleBothChannels();
  ASSERT_EQ(g_Measure.m_ChanList.CountRunning(), 2);
  ASSERT_TRUE(TickUntil([] { return g_Measure.m_ChanList.GetAt(1)->GetCountSinceStart() > 2; }));
  const DataFileState data = ReadDataFile(evaDir + "/Kanal 1.dat");
  EXPECT_GT(data.records, 0);
  EXPECT_EQ(data.user, "Eva");
  EXPECT_NEAR(data.last, 21.0, 0.05);

  const std::string users = ReadFileBytes(home + "/KELVIX.USR");
  EXPECT_NE(users.find("[USER-1]\r\nShortName=Eva\r\n"), std::string::npos) << users;
  EXPECT_NE(ReadFileBytes(home + "/KELVIX.LOG").find("Programm Start - KELVIX"), std::string::npos);
  EXPECT_EQ(boxes_.count(), 2u) << boxes_.last().text;
}

// Umlauts all the way: the new user Jürgen gets the data folder "Jürgen"
// through the folder chooser, the channel "Außenfühler Nord/Süd" measures
// into it, the disk names both in UTF-8, and the program reads the file by
// its name in memory; the files' texts stay Windows-1252.
TEST_F(WholeProgram, UmlautsInUserFolderAndChannelNameAreUtf8OnDisk) {
  ResetShellDialogs();
  PrepareUserDir(2, {"Demo"});
  const char channel[] = "Au\xDF" "enf\xFC" "hler Nord/S\xFC" "d";
  std::string stp = ReadFileBytes(UserFile("KELVIX.STP"));
  stp.replace(stp.find("Name=Kanal 1"), 12, std::string("Name=") + channel);
  ASSERT_TRUE(WriteFileBytes(UserFile("KELVIX.STP"), stp));
  const NameForms& user = UmlautNames()[0];
  const NameForms& file = UmlautNames()[1];
  const std::string dataDir = dir_.file(user.memory);
  canSimModuleSetDrift(0, 0);
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(TickUntil([] { return g_Measure.m_bConnectionOk != 0 && g_Measure.GetParamState() == 0; }));
  ASSERT_STREQ(g_Measure.m_ChanList.GetAt(1)->GetName(), channel);

  boxes_.Push(IDYES);  // the new folder is created
  AddUser(0, 1, {{USERCOL_SHORT_NAME, user.memory}, {USERCOL_DATA_NAME, "&CH.dat"}}, dataDir);
  ASSERT_EQ(g_UserList.GetCount(), 2);
  EXPECT_STREQ(g_UserList.GetUser(2)->GetDataDir(), dataDir.c_str());
  ChooseActiveUser(user.memory.c_str());

  ToggleBothChannels();
  ASSERT_EQ(g_Measure.m_ChanList.CountRunning(), 2);
  const std::string path = dataDir + "/" + file.memory;
  EXPECT_STREQ(g_Measure.m_ChanList.GetAt(1)->GetDataFilePath(), path.c_str());
  ASSERT_TRUE(TickUntil([] { return g_Measure.m_ChanList.GetAt(1)->GetCountSinceStart() > 2; }));
  ToggleBothChannels();
  EXPECT_EQ(g_Measure.m_ChanList.CountRunning(), 0);

  // "ls" of the temporary folder and of the data folder.
  const std::vector<std::string> top = NamesOnDisk(dir_.path());
  EXPECT_NE(std::find(top.begin(), top.end(), user.disk), top.end());
  EXPECT_EQ(NamesOnDisk(dir_.file(user.disk)), (std::vector<std::string>{file.disk, "Kanal 2.dat"}));
  const DataFileState data = ReadDataFile(path);
  EXPECT_GT(data.records, 2);
  EXPECT_EQ(data.user, user.memory);
  CDataFile reader;
  ASSERT_EQ(reader.Open(path.c_str(), FALSE, TRUE, FALSE, FALSE, FALSE), 0);
  ASSERT_EQ(reader.ReadHeader(), 0);
  EXPECT_STREQ(reader.GetName(), channel);
  EXPECT_NE(ReadFileBytes(UserFile("KELVIX.USR")).find("ShortName=" + user.memory + "\r\n"), std::string::npos);
  EXPECT_EQ(boxes_.count(), 1u) << boxes_.last().text;
}

}  // namespace
