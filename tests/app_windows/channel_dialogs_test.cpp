// The start/stop dialog and the channel setup dialog on the controller's
// channels, read from a configuration file; no CAN connection is needed.
#include <gtest/gtest.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/dialogs/dialogs.h"
#include "app/dialogs/dlgmeaschan.h"
#include "app/dialogs/dlgstartstop.h"
#include "app/dialogs/gridresultchan.h"
#include "grid/wxtext.h"
#include "measure/qorn_meas.h"
#include "platform/ini.h"
#include "resources/tmpl_measchan.h"
#include "resources/tmpl_startstop.h"
#include "settings/proginifile.h"
#include "settings/user.h"
#include "support/count_of.h"
#include "support/held_flush.h"
#include "support/manual_clock.h"
#include "support/scripted_msgbox.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "tools_source/logfile.h"
#include "dialog_driving.h"

namespace {

// The two column sets as the main view defines them.
void DefineColumnSets() {
  CGridColInfo& start = g_ProgIniFile.m_colsStart;
  if (start.GetCount() == 0) {
    start.SetName("GRID_START");
    start.AddColumn(1, 1, "Kanal", 120, TRUE);
    start.AddColumn(0, CHANCOL_STATUS, "Status", 100, TRUE);
    start.AddColumn(0, CHANCOL_ACTION, "Aktion", 100, FALSE);
    start.AddColumn(0, CHANCOL_COMMENT, "Kommentar", 150, FALSE);
    start.AddColumn(0, CHANCOL_FILENAME, "File", 150, FALSE);
    start.AddColumn(0, CHANCOL_DATADIR, "Verzeichnis", 180, TRUE);
    start.SetFixedById(CHANCOL_STATUS, TRUE);
    start.SetFixedById(CHANCOL_ACTION, TRUE);
  }
  CGridColInfo& setup = g_ProgIniFile.m_colsSetup;
  if (setup.GetCount() == 0) {
    setup.SetName("GRID_SETUP");
    setup.AddColumn(1, 1, "Kanal", 120, TRUE);
    setup.AddColumn(0, CHANCOL_NAME, "Name", 100, FALSE);
    setup.AddColumn(0, CHANCOL_ENABLED, "Aktiv", 50, FALSE);
    setup.AddColumn(0, CHANCOL_R0, "R0", 180, FALSE);
    setup.SetFixedById(CHANCOL_NAME, TRUE);
    setup.SetFixedById(CHANCOL_ENABLED, TRUE);
  }
}

// Types text into a cell and leaves the editor open, as a user who clicks
// OK straight away does.
void TypeInto(CUGCtrl* grid, int col, int row, const std::string& text) {
  grid->GotoCell(col, row);
  ASSERT_EQ(grid->BeginCellEdit(), 0);
  auto* editor = dynamic_cast<wxTextCtrl*>(grid->GetEditWindow());
  ASSERT_NE(editor, nullptr);
  editor->ChangeValue(ToWx(text));
}

class ChannelDialogs : public ::testing::Test {
 protected:
  ChannelDialogs() { DefineColumnSets(); }
  ~ChannelDialogs() override {
    delete startStop_;
    delete measChan_;
    CMeasChanList& list = g_Measure.m_ChanList;
    for (int p = 1; p <= list.GetCount(); ++p) list.GetAt(p)->SetOnFlag(FALSE);
    if (list.CountRunning() > 0) g_Measure.StartStop();
    list.DeleteAll();
    g_Measure.SetDefaults();
    g_Measure.SetConfigFile("");
    g_UserList.RemoveAll();
    g_UserList.ClearActiveUser();
    g_ProgIniFile.SetAdmin(FALSE);
  }

  // The controller's channels from a configuration file, one per name.
  void Channels(const std::vector<std::string>& names) {
    std::string s = "[Measure]\r\nSamplingrate[s]=5\r\n";
    for (size_t n = 1; n <= names.size(); ++n) {
      s += "[Channel-" + std::to_string(n) + "]\r\nCode=" + std::to_string(n) + "\r\nName=" + names[n - 1] +
           "\r\nPt100=100.0\r\n";
    }
    ASSERT_TRUE(WriteFileBytes(stp_, s));
    ASSERT_EQ(g_Measure.ReadConfig(stp_.c_str()), 0);
    g_Measure.SetConfigFile(stp_.c_str());
  }

  // A user whose data files are named after the channel.
  void AddUser(const char* name) {
    ASSERT_GE(g_UserList.AddUser(name, name), 0);
    CUserItem* user = g_UserList.GetUser(g_UserList.GetCount());
    user->SetDataDir(dir_.path().c_str());
    user->SetDataName("&CH.dat");
  }

  // Starts channel p for the active user, as the start/stop does.
  void Run(int p, const std::string& file) {
    CMeasChan* chan = g_Measure.m_ChanList.GetAt(p);
    chan->SetOnFlag(TRUE);
    chan->SetDataFilePath(dir_.file(file).c_str());
    g_Measure.StartStop();
    ASSERT_TRUE(chan->IsRunning());
  }

  CDlgStartStop* OpenStartStop() {
    startStop_ = new CDlgStartStop(nullptr);
    startStop_->Initialize();
    startStop_->Show();
    return startStop_;
  }
  CDlgMeasChan* OpenMeasChan() {
    measChan_ = new CDlgMeasChan(nullptr);
    measChan_->Initialize();
    measChan_->Show();
    return measChan_;
  }

  // Ticks "Aktion" of a row of the start/stop table.
  static void Tick(CDlgStartStop* dlg, int row) {
    ASSERT_TRUE(dlg->GetGrid()->ToggleCheckBox(ColumnOf(g_ProgIniFile.m_colsStart, CHANCOL_ACTION), row));
  }

  static CMeasChan* Chan(int p) { return g_Measure.m_ChanList.GetAt(p); }

  // What the user does between the OK that starts channel A and the failure
  // of its header.
  enum class Meanwhile { kNothing, kSecondOk, kUsersStop, kUsersStopAndSecondOk };
  void UndoneStartLeavesTheRowAsBeforeItsOk(Meanwhile meanwhile);

  TempDir dir_;
  std::string stp_ = dir_.file("KELVIX.STP");
  CDlgStartStop* startStop_ = nullptr;
  CDlgMeasChan* measChan_ = nullptr;
};

// ---- Start/stop ----

TEST_F(ChannelDialogs, StartStopShowsTheUserOrFehler) {
  Channels({"A"});
  OpenStartStop();
  EXPECT_EQ(startStop_->GetTitle(), wxString(L"Kanäle starten und stoppen"));
  for (int id : {IDC_START_USERNAME, IDC_START_DATADIR, IDC_START_NAMEFORMAT}) {
    EXPECT_EQ(startStop_->GetItemText(id), "Fehler");
  }
  EXPECT_EQ(startStop_->GetGrid()->GetRowCount(), 1);  // the table is built all the same
  delete startStop_;
  startStop_ = nullptr;

  AddUser("Anna");
  g_UserList.SetActiveUser("Anna");
  OpenStartStop();
  EXPECT_EQ(startStop_->GetItemText(IDC_START_USERNAME), "Anna");
  EXPECT_EQ(startStop_->GetItemText(IDC_START_DATADIR), dir_.path());
  EXPECT_EQ(startStop_->GetItemText(IDC_START_NAMEFORMAT), "&CH.dat");
}

TEST_F(ChannelDialogs, SameFileTwiceIsRefusedUntilOneIsRenamed) {
  Channels({"Gleich", "Gleich"});
  AddUser("Anna");
  g_UserList.SetActiveUser("Anna");
  OpenStartStop();
  Tick(startStop_, 0);
  Tick(startStop_, 1);

  ScriptedMessageBoxes boxes;
  ClickButton(startStop_->Item(1));
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "Datenfile <" + dir_.file("Gleich.dat") + "> mehrfach in Liste vorhanden - Bitte korrigieren!");
  EXPECT_TRUE(startStop_->IsShown());
  for (int p : {1, 2}) {
    EXPECT_FALSE(Chan(p)->IsOn());
    EXPECT_STREQ(Chan(p)->GetDataFilePath(), "");
  }

  // A new name still in the cell editor counts when OK is pressed.
  TypeInto(startStop_->GetGrid(), ColumnOf(g_ProgIniFile.m_colsStart, CHANCOL_FILENAME), 1, "Zweit.dat");
  ClickButton(startStop_->Item(1));
  EXPECT_EQ(boxes.count(), 1u);
  EXPECT_EQ(startStop_->GetReturnCode(), kIdOk);
  EXPECT_TRUE(Chan(1)->IsOn() && Chan(2)->IsOn());
  EXPECT_EQ(Chan(2)->GetDataFilePath(), dir_.file("Zweit.dat"));
}

TEST_F(ChannelDialogs, ExistingFileAnsweredNoThenYes) {
  Channels({"Alt"});
  AddUser("Anna");
  g_UserList.SetActiveUser("Anna");
  ASSERT_TRUE(WriteFileBytes(dir_.file("Alt.dat"), "alte Daten"));
  OpenStartStop();
  Tick(startStop_, 0);

  ScriptedMessageBoxes boxes({IDNO, IDYES});
  ClickButton(startStop_->Item(1));
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "Datenfile <" + dir_.file("Alt.dat") + "> existiert bereits ! Überschreiben ?");
  EXPECT_TRUE(startStop_->IsShown());
  EXPECT_FALSE(Chan(1)->IsOn());
  EXPECT_STREQ(Chan(1)->GetDataFilePath(), "");

  ClickButton(startStop_->Item(1));
  ASSERT_EQ(boxes.count(), 2u);
  EXPECT_EQ(startStop_->GetReturnCode(), kIdOk);
  EXPECT_TRUE(Chan(1)->IsOn());
  EXPECT_TRUE(Chan(1)->IsOverwriteOk());

  // Confirmed once: the start asks no more and writes the file anew.
  EXPECT_EQ(g_Measure.StartStop(), 1);
  EXPECT_EQ(boxes.count(), 2u);
  EXPECT_TRUE(Chan(1)->IsRunning());
  EXPECT_EQ(ReadFileBytes(dir_.file("Alt.dat")).find("alte Daten"), std::string::npos);
}

TEST_F(ChannelDialogs, CancelAfterTickingChangesNothing) {
  Channels({"A", "B"});
  AddUser("Anna");
  g_UserList.SetActiveUser("Anna");
  OpenStartStop();
  Tick(startStop_, 0);
  Tick(startStop_, 1);
  EXPECT_TRUE(startStop_->GetListCopy().GetAt(1)->IsOn());

  ClickButton(startStop_->Item(2));
  EXPECT_EQ(startStop_->GetReturnCode(), kIdCancel);
  for (int p : {1, 2}) {
    EXPECT_FALSE(Chan(p)->IsOn());
    EXPECT_STREQ(Chan(p)->GetDataDir(), "");
    EXPECT_STREQ(Chan(p)->GetDataFileName(), "");
  }
}

TEST_F(ChannelDialogs, ChannelOfAnotherUserIsNotListedAndKeepsRunning) {
  Channels({"Bobs", "Frei"});
  AddUser("Anna");
  AddUser("Bob");
  g_UserList.SetActiveUser("Bob");
  Run(1, "bob.dat");
  g_UserList.SetActiveUser("Anna");

  int shownRows = -1;
  int result = 0;
  wxTEST_DIALOG(result = RunStartStopDialog(nullptr), Drive<CDlgStartStop>([&](CDlgStartStop* dlg) {
                  shownRows = dlg->GetGrid()->GetRowCount();
                  Tick(dlg, 0);
                  ClickButton(dlg->Item(1));
                  return dlg->GetReturnCode();
                }));
  EXPECT_EQ(shownRows, 1);
  EXPECT_EQ(result, kIdOk);
  // The view follows the dialog's OK with the start of the ticked channel.
  g_Measure.StartStop();
  EXPECT_TRUE(Chan(1)->IsRunning());
  EXPECT_STREQ(Chan(1)->GetUserName(), "Bob");
  EXPECT_EQ(Chan(1)->GetDataFilePath(), dir_.file("bob.dat"));
  EXPECT_TRUE(Chan(2)->IsRunning());
  EXPECT_STREQ(Chan(2)->GetUserName(), "Anna");
  EXPECT_EQ(Chan(2)->GetDataFilePath(), dir_.file("Frei.dat"));
}

// Channel 1 is stopped while its file still hangs; in the dialog it is ticked
// again (a new name) and channel 2 is given that file's name. The dialog names
// the file still being written and stays open; with another name for channel
// 2, channel 1's start is refused with a box and a report line, its row names
// what it named before the OK, and the file being written keeps its bytes.
TEST_F(ChannelDialogs, RefusedStartsLeaveTheRowsAndTheFileStillBeingWritten) {
  Channels({"A", "B"});
  AddUser("Anna");
  g_UserList.SetActiveUser("Anna");
  const std::string log = dir_.file("KELVIX.LOG");
  g_LogFile.SetFileName(log.c_str());
  struct LogEnd {
    ~LogEnd() { g_LogFile.SetFileName(""); }
  } logEnd;
  const std::string held = dir_.file("alt.dat");
  HeldFlush hung(held);
  Run(1, "alt.dat");
  ASSERT_TRUE(hung.WaitUntilHeld());
  Chan(1)->SetOnFlag(FALSE);
  g_Measure.StartStop();
  ASSERT_TRUE(Chan(1)->IsClosing());
  const std::string bytes = ReadFileBytes(held);
  const std::string before = ReadFileBytes(log);

  OpenStartStop();
  Tick(startStop_, 0);
  Tick(startStop_, 1);
  const int fileColumn = ColumnOf(g_ProgIniFile.m_colsStart, CHANCOL_FILENAME);
  TypeInto(startStop_->GetGrid(), fileColumn, 1, "alt.dat");
  ScriptedMessageBoxes boxes;
  // The file still being written is named before anything is asked or copied.
  ClickButton(startStop_->Item(1));
  EXPECT_EQ(boxes.texts(),
            std::vector<std::string>{"Datenfile <" + held + "> wird noch geschrieben - Bitte korrigieren!"});
  EXPECT_TRUE(startStop_->IsShown());
  EXPECT_STREQ(Chan(1)->GetDataFileName(), "alt.dat");

  // B takes a name of its own; A's restart is refused while its file is written.
  boxes.Clear();
  TypeInto(startStop_->GetGrid(), fileColumn, 1, "neu.dat");
  ClickButton(startStop_->Item(1));
  ASSERT_EQ(startStop_->GetReturnCode(), kIdOk);
  EXPECT_STREQ(Chan(1)->GetDataFileName(), "A.dat");  // the dialog's names, until the start
  g_Measure.StartStop();  // as the view does after OK

  const std::string stillWritten =
      "Messkanal <A> - Datenfile des letzten Laufs wird noch geschrieben - Start abgebrochen!";
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{stillWritten});
  EXPECT_FALSE(Chan(1)->IsOn());
  EXPECT_TRUE(Chan(2)->IsRunning());
  EXPECT_STREQ(Chan(1)->GetDataFileName(), "alt.dat");
  EXPECT_EQ(Chan(1)->GetDataFilePath(), held);
  EXPECT_EQ(Chan(2)->GetDataFilePath(), dir_.file("neu.dat"));
  const std::string now = ReadFileBytes(log);
  EXPECT_EQ(now.substr(0, before.size()), before);
  const std::string added = now.substr(std::min(before.size(), now.size()));
  EXPECT_EQ(added.rfind(stillWritten + " (-1) - Datei: qorn_measchan (Zeile ", 0), 0u) << added;
  EXPECT_EQ(CountOf(added, "\r\n"), 1u) << added;
  EXPECT_EQ(ReadFileBytes(held), bytes);

  hung.Open();
  ASSERT_TRUE(Chan(1)->WaitClosed(kHangBoundMs));
  EXPECT_EQ(ReadFileBytes(held).size(), 1036u);
}

// Every text that the tables can show of a channel's row.
std::vector<std::string> RowTexts(CMeasChan* chan) {
  std::vector<std::string> texts;
  for (int id = CHANCOL_NAME; id <= CHANCOL_R0; ++id) texts.emplace_back(chan->GetColumnText(id));
  return texts;
}

// Channel A ran before: its file, three values with minimum and maximum, its
// start time. A minute later it is started again through the dialog's OK on a
// new file whose header the disk holds, and values come meanwhile. Meanwhile
// the user may press the dialog's OK once more, to start channel B, or to
// stop A (while its row shows red), or both. Then the header fails: the start
// is undone with its box, and A's row shows exactly what it showed before its
// OK; the earlier file is untouched, the new one gone.
void ChannelDialogs::UndoneStartLeavesTheRowAsBeforeItsOk(Meanwhile meanwhile) {
  ManualClockScope clock(MakeUtc100ns(2022, 3, 5, 8, 7, 41, 250), "Europe/Berlin");
  Channels({"A", "B"});
  AddUser("Anna");
  g_UserList.SetActiveUser("Anna");
  Run(1, "A.dat");
  for (DWORD counter = 1; counter <= 3; ++counter) {
    Chan(1)->TakeValue(counter, 5, static_cast<WORD>(10000 + 300 * counter));
    ASSERT_EQ(Chan(1)->WriteNewRecord(), 0);
  }
  Chan(1)->SetOnFlag(FALSE);
  g_Measure.StartStop();
  ASSERT_TRUE(Chan(1)->WaitClosed(kHangBoundMs));
  const std::vector<std::string> before = RowTexts(Chan(1));
  ASSERT_EQ(before[CHANCOL_COUNT - 1], "3");
  const std::string earlier = dir_.file("A.dat");
  const std::string bytes = ReadFileBytes(earlier);
  platform::AdvanceClockMs(61000);

  const std::string fresh = dir_.file("neu.dat");
  HeldFlush hung(fresh);
  OpenStartStop();
  Tick(startStop_, 0);
  TypeInto(startStop_->GetGrid(), ColumnOf(g_ProgIniFile.m_colsStart, CHANCOL_FILENAME), 0, "neu.dat");
  ClickButton(startStop_->Item(1));
  ASSERT_EQ(startStop_->GetReturnCode(), kIdOk);
  g_Measure.StartStop();  // as the view does after OK
  ASSERT_TRUE(Chan(1)->IsRunning());
  ASSERT_TRUE(hung.WaitUntilHeld());
  for (DWORD counter = 1; counter <= 2; ++counter) {
    Chan(1)->TakeValue(counter, 5, static_cast<WORD>(13000 + 300 * counter));
    ASSERT_EQ(Chan(1)->WriteNewRecord(), 0);
  }
  ASSERT_NE(RowTexts(Chan(1)), before);
  const bool usersStop = meanwhile == Meanwhile::kUsersStop || meanwhile == Meanwhile::kUsersStopAndSecondOk;
  const bool secondOk = meanwhile == Meanwhile::kSecondOk || meanwhile == Meanwhile::kUsersStopAndSecondOk;
  // Another OK of the dialog, with these rows ticked.
  const auto ok = [&](std::initializer_list<int> rows) {
    delete startStop_;
    startStop_ = nullptr;
    OpenStartStop();
    for (int row : rows) Tick(startStop_, row);
    ClickButton(startStop_->Item(1));
    ASSERT_EQ(startStop_->GetReturnCode(), kIdOk);
    g_Measure.StartStop();
  };
  if (usersStop) {
    ok({0});
    ASSERT_FALSE(Chan(1)->IsRunning());
    ASSERT_TRUE(Chan(1)->IsClosing());
  }
  if (secondOk) {
    ok({1});
    ASSERT_TRUE(Chan(2)->IsRunning());
  }

  hung.Fail(EIO);
  Chan(1)->WaitWritten();
  g_Measure.Cycle(0);  // takes the failure and undoes the start
  EXPECT_NE(g_Measure.TakeWriteFailureMessage().find(
                "Messkanal <A> - Datenfile konnte nicht geschrieben werden - Start abgebrochen!"),
            std::string::npos);
  EXPECT_FALSE(Chan(1)->IsRunning());
  ASSERT_TRUE(Chan(1)->WaitClosed(kHangBoundMs));
  g_Measure.Cycle(0);
  EXPECT_EQ(RowTexts(Chan(1)), before);
  EXPECT_EQ(RowTexts(Chan(1))[CHANCOL_STARTTIME - 1], "05.03.2022 - 09:07:41");
  EXPECT_EQ(ReadFileBytes(earlier), bytes);
  const std::vector<std::string> files = secondOk ? std::vector<std::string>{"A.dat", "B.dat", "KELVIX.STP"}
                                                  : std::vector<std::string>{"A.dat", "KELVIX.STP"};
  EXPECT_EQ(NamesOnDisk(dir_.path()), files);
  EXPECT_EQ(Chan(2)->IsRunning(), secondOk ? TRUE : FALSE);
}

TEST_F(ChannelDialogs, UndoneStartLeavesTheRowAsBeforeItsOk) { UndoneStartLeavesTheRowAsBeforeItsOk(Meanwhile::kNothing); }

TEST_F(ChannelDialogs, UndoneStartLeavesTheRowAsBeforeItsOkWhateverIsConfirmedMeanwhile) {
  UndoneStartLeavesTheRowAsBeforeItsOk(Meanwhile::kSecondOk);
}

TEST_F(ChannelDialogs, UndoneStartAfterTheUsersStopLeavesTheRowAsBeforeItsOk) {
  UndoneStartLeavesTheRowAsBeforeItsOk(Meanwhile::kUsersStop);
}

TEST_F(ChannelDialogs, UndoneStartAfterTheUsersStopAndAnotherOkLeavesTheRowAsBeforeItsOk) {
  UndoneStartLeavesTheRowAsBeforeItsOk(Meanwhile::kUsersStopAndSecondOk);
}

// ---- Channel setup ----

TEST_F(ChannelDialogs, SetupIsLockedWithoutRightsOrWhileMeasuring) {
  struct Case {
    bool admin;
    bool measuring;
    const wchar_t* text;
    bool ok;
  };
  const Case cases[] = {
      {false, false, L"Parameter Gesperrt - Keine Admin Rechte", false},
      {true, true, L"Parameter Gesperrt - Messung läuft", false},
      {true, false, L"Parameter Freigabe", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "admin " << c.admin << ", measuring " << c.measuring);
    Channels({"Eins", "Zwei"});
    AddUser("Anna");
    g_UserList.SetActiveUser("Anna");
    if (c.measuring) Run(1, "eins.dat");
    g_ProgIniFile.SetAdmin(c.admin);

    OpenMeasChan();
    EXPECT_EQ(measChan_->GetTitle(), wxString(L"Setup der Messkanäle"));
    EXPECT_EQ(ToWx(measChan_->GetItemText(IDC_MEASCHAN_LOCK)), wxString(c.text));
    EXPECT_EQ(measChan_->Item(1)->IsEnabled(), c.ok);

    // "Aktiv": nothing without rights, and never on a running channel.
    CGridResultChan* grid = measChan_->GetGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetRowCount(), 2);
    const int aktiv = ColumnOf(g_ProgIniFile.m_colsSetup, CHANCOL_ENABLED);
    grid->ToggleCheckBox(aktiv, 0);
    grid->ToggleCheckBox(aktiv, 1);
    EXPECT_EQ(measChan_->GetListCopy().GetAt(1)->IsEnabled(), !(c.admin && !c.measuring));
    EXPECT_EQ(measChan_->GetListCopy().GetAt(2)->IsEnabled(), !c.admin);

    // OK reached without the button (Enter) takes nothing while locked.
    ClickButton(measChan_->Item(1));
    EXPECT_EQ(measChan_->IsShown(), !c.ok);
    EXPECT_EQ(Chan(2)->IsEnabled(), !c.ok);

    delete measChan_;
    measChan_ = nullptr;
    for (int p = 1; p <= g_Measure.m_ChanList.GetCount(); ++p) Chan(p)->SetOnFlag(FALSE);
    g_Measure.StartStop();
    g_UserList.RemoveAll();
  }
}

TEST_F(ChannelDialogs, SetupOkTakesNameEnabledAndR0IntoListAndFile) {
  Channels({"Eins", "Zwei"});
  g_ProgIniFile.SetAdmin(TRUE);
  g_Measure.m_bListChanged = 0;
  const CGridColInfo& cols = g_ProgIniFile.m_colsSetup;

  // Cancel discards the edits.
  OpenMeasChan();
  measChan_->GetGrid()->ToggleCheckBox(ColumnOf(cols, CHANCOL_ENABLED), 0);
  ClickButton(measChan_->Item(2));
  EXPECT_EQ(measChan_->GetReturnCode(), kIdCancel);
  EXPECT_TRUE(Chan(1)->IsEnabled());
  EXPECT_EQ(g_Measure.m_bListChanged, 0);
  delete measChan_;
  measChan_ = nullptr;

  int result = 0;
  wxTEST_DIALOG(result = RunMeasChanDialog(nullptr), Drive<CDlgMeasChan>([&](CDlgMeasChan* dlg) {
                  CGridResultChan* grid = dlg->GetGrid();
                  TypeInto(grid, ColumnOf(cols, CHANCOL_NAME), 0, "Vorlauf");
                  EXPECT_TRUE(grid->EndCellEdit(FALSE));
                  grid->ToggleCheckBox(ColumnOf(cols, CHANCOL_ENABLED), 0);
                  TypeInto(grid, ColumnOf(cols, CHANCOL_R0), 1, "1000.5");
                  ClickButton(dlg->Item(1));
                  return dlg->GetReturnCode();
                }));
  EXPECT_EQ(result, kIdOk);
  EXPECT_STREQ(Chan(1)->GetName(), "Vorlauf");
  EXPECT_FALSE(Chan(1)->IsEnabled());
  EXPECT_EQ(Chan(1)->GetR0(), 100.0);
  EXPECT_STREQ(Chan(2)->GetName(), "Zwei");
  EXPECT_TRUE(Chan(2)->IsEnabled());
  EXPECT_EQ(Chan(2)->GetR0(), 1000.5);
  EXPECT_EQ(g_Measure.m_bListChanged, 1);  // the main table is rebuilt at the next tick

  char buf[64];
  GetPrivateProfileStringA("Channel-1", "Name", "?", buf, sizeof buf, stp_.c_str());
  EXPECT_STREQ(buf, "Vorlauf");
  GetPrivateProfileStringA("Channel-1", "Pt100", "?", buf, sizeof buf, stp_.c_str());
  EXPECT_STREQ(buf, "100.0");  // unchanged, left as written
  GetPrivateProfileStringA("Channel-2", "Pt100", "?", buf, sizeof buf, stp_.c_str());
  EXPECT_STREQ(buf, "1000.500000");
  CMeasure next;
  ASSERT_EQ(next.ReadConfig(stp_.c_str()), 0);
  EXPECT_EQ(next.m_ChanList.GetAt(2)->GetR0(), 1000.5);
}

TEST_F(ChannelDialogs, SetupOkSaysWhenTheFileCannotBeWritten) {
  Channels({"Eins"});
  g_ProgIniFile.SetAdmin(TRUE);
  const std::string lost = dir_.file("fehlt/KELVIX.STP");
  g_Measure.SetConfigFile(lost.c_str());
  OpenMeasChan();
  ScriptedMessageBoxes boxes;
  ClickButton(measChan_->Item(1));
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "Konfigurationsfile <" + lost +
                                   "> konnte nicht geschrieben werden - die Änderungen gelten nur bis zum Programmende!");
  EXPECT_EQ(measChan_->GetReturnCode(), kIdOk);
}

}  // namespace
