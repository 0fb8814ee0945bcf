// The main view on the simulated module: the tick and its status fields, the
// active-user box, the menu commands and the access lock.

#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/grid.h>

#include <filesystem>

#include "app/dialogs/gridresultchan.h"
#include "app/shellrules.h"
#include "grid/wxtext.h"
#include "measure/chan_support.h"
#include "platform/fspath.h"
#include "program_fixture.h"
#include "resources/tmpl_mainform.h"
#include "support/count_of.h"
#include "support/held_flush.h"
#include "tools_source/strtools.h"
#include "window_wait.h"

namespace {

const wxColour kGreen(0, 255, 0);
const wxColour kRed(255, 0, 0);

// The "Ein/Aus" column of the main table, as it is drawn.
class OnOffColumn {
 public:
  explicit OnOffColumn(CGridResultChan* table)
      : table_(table), col_(g_ProgIniFile.m_colsResult.GetPos(g_ProgIniFile.m_colsResult.FindById(CHANCOL_ONOFF) - 1)) {}
  int col() const { return col_; }
  LPCSTR Text(int row) const { return table_->GetCellText(col_, row); }
  COLORREF Colour(int row) const {
    CUGCell cell;
    table_->GetDisplayCell(col_, row, &cell);
    return cell.GetBackColor();
  }

 private:
  CGridResultChan* table_;
  int col_;
};

TEST_F(ProgramTest, TickConnectsAndShowsTheStatus) {
  PrepareUserDir(4);
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(View()->GetItemText(IDC_HW_STATUS), "---");
  EXPECT_EQ(FieldColour(IDC_HW_STATUS), kRed);
  EXPECT_EQ(View()->GetItemText(IDC_MEAS_STATUS), "Messung Aus");

  ASSERT_TRUE(TickUntil([] { return g_Measure.m_bConnectionOk != 0; }));
  Tick();
  EXPECT_EQ(View()->GetItemText(IDC_HW_STATUS), "Verbindung OK");
  EXPECT_EQ(FieldColour(IDC_HW_STATUS), kGreen);
  EXPECT_EQ(View()->GetItemText(IDC_MEAS_STATUS), "Messung AUS");
  EXPECT_FALSE(HasOwnColour(IDC_MEAS_STATUS));

  // The module falls silent: the field turns red and keeps its last text
  // until the controller has a new one.
  canSimModuleSetSilent(1);
  ASSERT_TRUE(TickUntil([] { return g_Measure.m_bConnectionOk == 0; }));
  Tick();
  EXPECT_EQ(FieldColour(IDC_HW_STATUS), kRed);
}

TEST_F(ProgramTest, RunningChannelsShowOnGreen) {
  PrepareUserDir(4);
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(StartChannels({1, 3}));

  ASSERT_TRUE(TickUntil([] { return g_Measure.m_ChanList.GetAt(3)->GetCountSinceStart() > 2; }));
  Tick();
  EXPECT_EQ(View()->GetItemText(IDC_MEAS_STATUS), "Messung Ein (2 Kan\xE4le)");
  EXPECT_TRUE(TextFitsField(IDC_MEAS_STATUS));
  EXPECT_EQ(FieldColour(IDC_MEAS_STATUS), kGreen);

  // The table shows the live values of the running channels: "Ein/Aus" in
  // column 0, the temperature in column 1 (input 3 of the module is at 22.0 degC).
  CGridResultChan* table = View()->GetResultTable();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->GetRowCount(), 4);
  EXPECT_STREQ(table->GetCellText(0, 2), "Messung");
  EXPECT_STREQ(table->GetCellText(0, 1), "Aus");
  const std::string temp = table->GetCellText(1, 2);
  EXPECT_EQ(temp, g_Measure.m_ChanList.GetAt(3)->GetTempText());
  EXPECT_NEAR(std::stod(temp), 22.0, 0.5) << temp;
  EXPECT_STREQ(table->GetCellText(1, 1), g_Measure.m_ChanList.GetAt(2)->GetTempText());

  // Stopped again: "Messung AUS" on the field's own colour.
  for (int n : {1, 3}) g_Measure.m_ChanList.GetAt(n)->SetOn(0);
  ASSERT_EQ(g_Measure.StartStop(), 2);
  Tick();
  EXPECT_EQ(View()->GetItemText(IDC_MEAS_STATUS), "Messung AUS");
  EXPECT_FALSE(HasOwnColour(IDC_MEAS_STATUS));
}

// The disk fills while two channels measure: the main window says so at
// once, in the table, in the status field and in one message box, and the
// count shows what the files hold.
TEST_F(ProgramTest, FullDiskShowsInTheMainWindow) {
  PrepareUserDir(4);
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(StartChannels({1, 3}));
  const std::string files[] = {g_Measure.m_ChanList.GetAt(1)->GetDataFilePath(),
                               g_Measure.m_ChanList.GetAt(3)->GetDataFilePath()};
  ASSERT_TRUE(TickUntil([&] { return FileSize(files[0]) >= 1036 + 3 * 8; }));
  const long size = FileSize(files[0]);
  ASSERT_EQ(FileSize(files[1]), size);
  {
    FileSizeLimit limit(static_cast<rlim_t>(size + 4));  // half a record more
    ASSERT_TRUE(TickUntil([] { return g_Measure.CountWriteFailures() == 2; }));
  }
  // The box comes once the timer's event has returned: opened inside it, it
  // would hold the timer, and with it the measuring, until it is closed.
  EXPECT_EQ(boxes_.count(), 0u);
  wxTheApp->ProcessPendingEvents();
  Tick();

  CGridResultChan* table = View()->GetResultTable();
  ASSERT_NE(table, nullptr);
  const CGridColInfo& cols = g_ProgIniFile.m_colsResult;
  const int onOff = cols.GetPos(cols.FindById(CHANCOL_ONOFF) - 1);
  const int count = cols.GetPos(cols.FindById(CHANCOL_COUNT) - 1);
  const std::string records = std::to_string((size - 1036) / 8);
  for (int row : {0, 2}) {
    SCOPED_TRACE(row);
    EXPECT_STREQ(table->GetCellText(onOff, row), "Schreibfehler");
    CUGCell cell;
    table->GetDisplayCell(onOff, row, &cell);
    EXPECT_EQ(cell.GetBackColor(), kChanRed);
    EXPECT_EQ(table->GetCellText(count, row), records);
  }
  EXPECT_STREQ(table->GetCellText(onOff, 1), "Aus");
  for (const std::string& f : files) EXPECT_EQ(FileSize(f), size) << f;
  EXPECT_EQ(View()->GetItemText(IDC_MEAS_STATUS), "Schreibfehler: 2 Kan\xE4le");
  EXPECT_TRUE(TextFitsField(IDC_MEAS_STATUS));
  EXPECT_EQ(FieldColour(IDC_MEAS_STATUS), kRed);
  ASSERT_EQ(boxes_.count(), 1u);
  for (const char* name : {"Messkanal <Kanal 1>", "Messkanal <Kanal 3>", "Maximale Dateigr\xF6\xDF" "e erreicht"}) {
    EXPECT_NE(boxes_.last().text.find(name), std::string::npos) << name;
  }
  EXPECT_EQ(CountOf(ReadFileBytes(UserFile("KELVIX.LOG")), "Schreiben fehlgeschlagen"), 2u);

  // The measurement goes on: no further box, the files stay as they are.
  const DWORD counter = g_Measure.m_ChanList.GetAt(1)->GetLastCounter();
  ASSERT_TRUE(TickUntil([&] { return g_Measure.m_ChanList.GetAt(1)->GetLastCounter() > counter + 1; }));
  EXPECT_EQ(boxes_.count(), 1u);
  for (const std::string& f : files) EXPECT_EQ(FileSize(f), size) << f;
  EXPECT_EQ(table->GetCellText(count, 0), records);
}

// A channel whose disk hangs is stopped: the stop returns while the file
// still hangs, its row says that it is being stopped until the file is
// closed, then "Aus".
TEST_F(ProgramTest, StoppingChannelShowsInItsRowUntilItsFileIsClosed) {
  PrepareUserDir(4);
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(StartChannels({1, 3}));
  CMeasChan* chan = g_Measure.m_ChanList.GetAt(1);
  ASSERT_TRUE(TickUntil([&] { return chan->GetCountSinceStart() > 1; }));
  const std::string path = ToSystemPath(chan->GetDataFilePath());
  HeldFlush hung(path);
  ASSERT_TRUE(TickUntilHeld(chan, hung));

  chan->SetOn(0);
  ASSERT_EQ(g_Measure.StartStop(), 1);
  // The stop came back while the file still hangs: it waited for no flush.
  EXPECT_TRUE(chan->IsClosing());
  SimTick(g_Measure, [this] { View()->OnTimer(); });
  CGridResultChan* table = View()->GetResultTable();
  ASSERT_NE(table, nullptr);
  const CGridColInfo& cols = g_ProgIniFile.m_colsResult;
  const int onOff = cols.GetPos(cols.FindById(CHANCOL_ONOFF) - 1);
  EXPECT_STREQ(table->GetCellText(onOff, 0), "Wird gestoppt");
  EXPECT_EQ(View()->GetItemText(IDC_MEAS_STATUS), "Messung Ein (1 Kan\xE4le)");

  ASSERT_TRUE(g_Measure.m_RecordWriter.HoldsFileAt(path));
  hung.Open();
  // The writer closes the file after its last flush, in its own time; the
  // ticks do not wait for that.
  ASSERT_TRUE(WaitUntil([&] { return !g_Measure.m_RecordWriter.HoldsFileAt(path); })) << "the file was not closed";
  ASSERT_TRUE(TickUntil([&] { return !chan->IsClosing(); }));
  Tick();
  EXPECT_STREQ(table->GetCellText(onOff, 0), "Aus");
}

// Channel 1's disk stops answering while channels 1 and 3 measure: past the
// bound its row and the status field say so in red, without a box, and its
// count goes on with what came; channel 3 measures on in green. When the
// writes come back, the row and the field stay red, saying that the disk is
// late, until it has kept pace for a minute. Stopped while its disk does not
// answer again, the channel's row stays red until its file is closed. The
// report file has a line for the first hang and its end, and one that counts
// the second when the file is closed.
TEST_F(ProgramTest, HungDiskShowsInTheMainWindowUntilItAnswers) {
  PrepareUserDir(4);
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(StartChannels({1, 3}));
  CMeasChan* chan = g_Measure.m_ChanList.GetAt(1);
  ASSERT_TRUE(TickUntil([&] { return chan->GetCountSinceStart() > 1; }));
  g_Measure.SetWriteHungBound(std::chrono::milliseconds(0));
  CGridResultChan* table = View()->GetResultTable();
  ASSERT_NE(table, nullptr);
  const CGridColInfo& cols = g_ProgIniFile.m_colsResult;
  const OnOffColumn onOffColumn(table);
  const int onOff = onOffColumn.col();
  const int count = cols.GetPos(cols.FindById(CHANCOL_COUNT) - 1);
  auto rowColour = [&](int row) { return onOffColumn.Colour(row); };
  auto fits = [&](int row) {
    wxGrid* grid = table->GetGridWindow();
    wxClientDC dc(grid);
    dc.SetFont(grid->GetDefaultCellFont());
    return grid->GetColSize(onOff) >= dc.GetTextExtent(ToWx(table->GetCellText(onOff, row))).GetWidth() + 6;
  };
  auto holdTheDisk = [&](HeldFlush& hung) {
    ASSERT_TRUE(TickUntilHeld(chan, hung));
    Tick();
    wxTheApp->ProcessPendingEvents();
  };

  {
    HeldFlush hung(ToSystemPath(chan->GetDataFilePath()));
    holdTheDisk(hung);
    EXPECT_STREQ(table->GetCellText(onOff, 0), "Datentr\xE4ger antwortet nicht");
    EXPECT_EQ(rowColour(0), kChanRed);
    EXPECT_TRUE(fits(0));
    EXPECT_EQ(table->GetCellText(count, 0), std::to_string(chan->GetCountSinceStart()));
    EXPECT_STREQ(table->GetCellText(onOff, 2), "Messung");
    EXPECT_EQ(rowColour(2), kChanGreen);
    EXPECT_EQ(View()->GetItemText(IDC_MEAS_STATUS), "Keine Antwort: 1 Kanal");
    EXPECT_TRUE(TextFitsField(IDC_MEAS_STATUS));
    EXPECT_EQ(FieldColour(IDC_MEAS_STATUS), kRed);
    EXPECT_EQ(boxes_.count(), 0u);

    hung.Open();
    ASSERT_TRUE(TickUntil([] { return g_Measure.CountWriteHangs() == 0; }));
    Tick();
  }
  EXPECT_STREQ(table->GetCellText(onOff, 0), "Datentr\xE4ger verz\xF6gert");
  EXPECT_EQ(rowColour(0), kChanRed);
  EXPECT_TRUE(fits(0));
  EXPECT_EQ(View()->GetItemText(IDC_MEAS_STATUS), "Verz\xF6gert: 1 Kanal");
  EXPECT_TRUE(TextFitsField(IDC_MEAS_STATUS));
  EXPECT_EQ(FieldColour(IDC_MEAS_STATUS), kRed);
  ASSERT_TRUE(TickUntil([] { return g_Measure.CountWriteLate() == 0; }, 700));
  Tick();
  EXPECT_STREQ(table->GetCellText(onOff, 0), "Messung");
  EXPECT_EQ(rowColour(0), kChanGreen);
  EXPECT_EQ(View()->GetItemText(IDC_MEAS_STATUS), "Messung Ein (2 Kan\xE4le)");
  EXPECT_EQ(FieldColour(IDC_MEAS_STATUS), kGreen);

  {
    HeldFlush hung(ToSystemPath(chan->GetDataFilePath()));
    holdTheDisk(hung);
    chan->SetOnFlag(FALSE);
    ASSERT_EQ(g_Measure.StartStop(), 1);
    Tick();
    EXPECT_STREQ(table->GetCellText(onOff, 0), "Datentr\xE4ger antwortet nicht");
    EXPECT_EQ(rowColour(0), kChanRed);
    EXPECT_EQ(View()->GetItemText(IDC_MEAS_STATUS), "Keine Antwort: 1 Kanal");
    EXPECT_EQ(FieldColour(IDC_MEAS_STATUS), kRed);
    hung.Open();
    ASSERT_TRUE(chan->WaitClosed(kHangBoundMs));
    Tick();
  }
  EXPECT_STREQ(table->GetCellText(onOff, 0), "Aus");
  EXPECT_EQ(rowColour(0), kChanWhite);
  EXPECT_EQ(View()->GetItemText(IDC_MEAS_STATUS), "Messung Ein (1 Kan\xE4le)");
  EXPECT_EQ(FieldColour(IDC_MEAS_STATUS), kGreen);

  const std::string log = ReadFileBytes(UserFile("KELVIX.LOG"));
  EXPECT_EQ(CountOf(log, "Messkanal <Kanal 1> - Datentr\xE4ger antwortet nicht"), 1u) << log;
  EXPECT_EQ(CountOf(log, "Messkanal <Kanal 1> - Datentr\xE4ger antwortet wieder"), 1u) << log;
  EXPECT_EQ(CountOf(log, "Messkanal <Kanal 1> - Datentr\xE4ger antwortete 1 mal verz\xF6gert"), 1u) << log;
  EXPECT_EQ(CountOf(log, "Datentr\xE4ger"), 3u) << log;
  EXPECT_EQ(boxes_.count(), 0u);
}

// Channel 1's disk answered again, but late, and holds the next flush a few
// seconds when both channels are stopped: with no channel running, its row
// and the status field stay red, saying that the disk is late, until its
// file is closed; then "Aus" and "Messung AUS" without colour.
TEST_F(ProgramTest, StoppedLateChannelShowsRedUntilItsFileIsClosed) {
  PrepareUserDir(4);
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(StartChannels({1, 3}));
  CMeasChan* chan = g_Measure.m_ChanList.GetAt(1);
  ASSERT_TRUE(TickUntil([&] { return chan->GetCountSinceStart() > 1; }));
  CGridResultChan* table = View()->GetResultTable();
  ASSERT_NE(table, nullptr);
  const OnOffColumn onOff(table);
  {
    g_Measure.SetWriteHungBound(std::chrono::milliseconds(0));
    HeldFlush hung(ToSystemPath(chan->GetDataFilePath()));
    ASSERT_TRUE(TickUntilHeld(chan, hung));
    Tick();
    ASSERT_EQ(g_Measure.CountWriteHangs(), 1);
    hung.Open();
    ASSERT_TRUE(TickUntil([] { return g_Measure.CountWriteHangs() == 0; }));
  }
  ASSERT_EQ(g_Measure.CountWriteLate(), 1);
  // Slow, not hung: a flush held for a few seconds of the ten.
  g_Measure.SetWriteHungBound(std::chrono::milliseconds(10000));
  HeldFlush slow(ToSystemPath(chan->GetDataFilePath()));
  ASSERT_TRUE(TickUntilHeld(chan, slow));
  for (int n : {1, 3}) g_Measure.m_ChanList.GetAt(n)->SetOnFlag(FALSE);
  ASSERT_EQ(g_Measure.StartStop(), 2);
  // Channel 3's sound disk closes its file in its own time.
  ASSERT_TRUE(g_Measure.m_ChanList.GetAt(3)->WaitClosed(kHangBoundMs));
  for (int i = 0; i < 30; ++i) Tick();
  wxTheApp->ProcessPendingEvents();
  EXPECT_TRUE(chan->IsClosing());
  EXPECT_STREQ(onOff.Text(0), "Datentr\xE4ger verz\xF6gert");
  EXPECT_EQ(onOff.Colour(0), kChanRed);
  EXPECT_STREQ(onOff.Text(2), "Aus");
  EXPECT_EQ(onOff.Colour(2), kChanWhite);
  EXPECT_EQ(View()->GetItemText(IDC_MEAS_STATUS), "Verz\xF6gert: 1 Kanal");
  EXPECT_EQ(FieldColour(IDC_MEAS_STATUS), kRed);

  slow.Open();
  ASSERT_TRUE(chan->WaitClosed(kHangBoundMs));
  Tick();
  EXPECT_STREQ(onOff.Text(0), "Aus");
  EXPECT_EQ(onOff.Colour(0), kChanWhite);
  EXPECT_EQ(View()->GetItemText(IDC_MEAS_STATUS), "Messung AUS");
  EXPECT_FALSE(HasOwnColour(IDC_MEAS_STATUS));
}

// With the users Alex and Al and Al active, the box shows Al; "START / STOP"
// follows whether the active user exists. The box holds the users as soon as
// the window shows, before the first tick, and the tick keeps them.
TEST_F(ProgramTest, ActiveUserBoxShowsTheUserOfThatName) {
  PrepareUserDir(2, {"Alex", "Al"});
  for (const int ticks : {0, 1}) {
    SCOPED_TRACE(testing::Message() << ticks << " ticks");
    ResetProgramGlobals();
    ASSERT_NE(Start(), nullptr);
    for (int i = 0; i < ticks; ++i) Tick();
    auto* box = dynamic_cast<wxChoice*>(View()->Item(IDC_ACTIVE_USER));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetCount(), 3u);
    EXPECT_EQ(box->GetString(1), wxString("Alex"));
    EXPECT_EQ(box->GetStringSelection(), wxString("--"));
    EXPECT_FALSE(View()->Item(IDC_START_STOP)->IsEnabled());

    box->SetSelection(2);
    View()->OnSelendokActiveUser();
    EXPECT_STREQ(g_UserList.GetActiveUserName(), "Al");
    EXPECT_EQ(box->GetStringSelection(), wxString("Al"));
    EXPECT_TRUE(View()->Item(IDC_START_STOP)->IsEnabled());

    box->SetSelection(0);
    View()->OnSelendokActiveUser();
    EXPECT_FALSE(g_UserList.HasActiveUser());
    EXPECT_FALSE(View()->Item(IDC_START_STOP)->IsEnabled());

    // The menu's start/stop without an active user says so and opens nothing.
    int opened = 0;
    Dialogs().startStop = [&](wxWindow*) { return ++opened, kIdCancel; };
    View()->OnMeasStartStop();
    EXPECT_EQ(boxes_.last().text, "Kein aktiver User gesetzt! Start/Stop nicht m\xF6glich!");
    EXPECT_EQ(opened, 0);
    ASSERT_TRUE(CloseProgram(true));
  }
}

TEST_F(ProgramTest, AccessLockRefusesWithoutRightAndWhileMeasuring) {
  PrepareUserDir(2);
  ASSERT_NE(Start(), nullptr);
  int chooserRuns = 0;
  Dialogs().chooseFolder = [&](const std::string&, const std::string&, const std::string&, std::string*) {
    return ++chooserRuns, -1;
  };
  Dialogs().chooseFile = [&](wxWindow*, const std::string&, const std::string&, const std::string&,
                             const std::string&, const std::string&, std::string*) {
    return ++chooserRuns, kIdCancel;
  };
  const std::pair<const char*, void (CQuorin2010View::*)()> commands[] = {
      {"config file", &CQuorin2010View::OnConfigFile},
      {"user directory", &CQuorin2010View::OnUserDirectory},
      {"report delete", &CQuorin2010View::OnReportFileDelete},
  };
  auto runAll = [&](const char* expected) {
    for (const auto& [name, command] : commands) {
      SCOPED_TRACE(name);
      boxes_.Clear();
      (View()->*command)();
      ASSERT_EQ(boxes_.count(), 1u);
      EXPECT_EQ(boxes_.last().text, expected);
    }
  };
  runAll(shelltext::kNoAdmin);

  g_ProgIniFile.SetAdmin(TRUE);
  ASSERT_TRUE(StartChannels({1}));
  runAll("Die Funktion ist gesperrt - Bitte zuerst die Messung stoppen");
  EXPECT_EQ(chooserRuns, 0);
  EXPECT_STREQ(g_ProgIniFile.GetUserPath(), UserDir().c_str());
}

TEST_F(ProgramTest, LoginGrantsTheRightForThirtyMinutes) {
  PrepareUserDir(2);
  ASSERT_NE(Start(), nullptr);
  bool correct = false;
  Dialogs().password = [&](wxWindow*) { return correct ? kIdOk : kIdCancel; };

  correct = true;
  View()->OnAdminPassword();
  EXPECT_EQ(boxes_.last().text, "Anmeldung erfolgreich! Administrator Freigabe f\xFCr 30 Minuten");
  EXPECT_EQ(g_ProgIniFile.IsAdmin(), 1);
  EXPECT_EQ(View()->m_stAdminLogin.wHour, 8);  // UTC
  EXPECT_EQ(View()->m_stAdminLogin.wMinute, 7);

  // A wrong password takes the right away.
  correct = false;
  View()->OnAdminPassword();
  EXPECT_EQ(boxes_.last().text, "Passwort ung\xFCltig");
  EXPECT_EQ(g_ProgIniFile.IsAdmin(), 0);

  // 30 minutes after the login the lock refuses again.
  correct = true;
  View()->OnAdminPassword();
  platform::AdvanceClockMs(29 * 60 * 1000);
  EXPECT_TRUE(View()->CheckAccess(1));
  platform::AdvanceClockMs(60 * 1000);
  boxes_.Clear();
  EXPECT_FALSE(View()->CheckAccess(1));
  EXPECT_EQ(boxes_.last().text, shelltext::kNoAdmin);
}

// "/ADMIN" grants nothing by itself: it asks for the password once the window is up.
TEST_F(ProgramTest, AdminSwitchAsksForThePassword) {
  PrepareUserDir(2);
  for (const bool correct : {false, true}) {
    SCOPED_TRACE(correct);
    ResetProgramGlobals();
    bool shownFirst = false;
    Dialogs().password = [&](wxWindow* parent) {
      shownFirst = parent != nullptr && wxGetTopLevelParent(parent)->IsShown();
      return correct ? kIdOk : kIdCancel;
    };
    boxes_.Clear();
    ASSERT_NE(Start({"/opt/kelvix/kelvix", "/ADMIN"}), nullptr);
    EXPECT_TRUE(shownFirst);
    EXPECT_EQ(g_ProgIniFile.IsAdmin(), correct ? 1 : 0);
    EXPECT_EQ(boxes_.last().text, correct ? shelltext::kLoginOk : shelltext::kLoginFailed);
    ASSERT_TRUE(CloseProgram(true));
  }
}

// In a run that was set up at start only the paths follow the new folder:
// nothing is read from it or put into it.
TEST_F(ProgramTest, UserDirectoryGoesToTheSettingsStore) {
  PrepareUserDir(2);
  ASSERT_NE(Start(), nullptr);
  g_ProgIniFile.SetAdmin(TRUE);
  const std::string other = dir_.file("anders \xFC");
  const std::string otherOnDisk = dir_.file("anders \xC3\xBC");  // UTF-8
  std::filesystem::create_directories(otherOnDisk);
  ASSERT_TRUE(WriteFileBytes(otherOnDisk + "/KELVIX.USR", "[USER-1]\r\nShortName=Fremd\r\n"));
  std::string startFolder;
  Dialogs().chooseFolder = [&](const std::string& caption, const std::string& title, const std::string& start,
                               std::string* chosen) {
    EXPECT_EQ(caption, "Benutzer Verzeichnis ausw\xE4hlen...");
    EXPECT_EQ(title, "KELVIX");
    startFolder = start;
    *chosen = other;
    return 1;
  };
  View()->OnUserDirectory();
  EXPECT_EQ(startFolder, UserDir());
  EXPECT_STREQ(g_ProgIniFile.GetUserPath(), other.c_str());
  EXPECT_STREQ(g_ProgIniFile.GetOptionsFile(), (other + "/KELVIX.OPT").c_str());
  EXPECT_EQ(GetProfileString("Settings", "UserPath", ""), other);
  // The report lines still go to the report file named at start.
  EXPECT_EQ(g_LogFile.GetFileName(), UserFile("KELVIX.LOG"));
  ASSERT_EQ(g_UserList.GetCount(), 1);
  EXPECT_STREQ(g_UserList.GetShortNameAt(1), "Demo");
  EXPECT_EQ(g_Measure.m_ChanList.GetCount(), 2);
  EXPECT_FALSE(std::filesystem::exists(otherOnDisk + "/KELVIX.STP"));
  EXPECT_EQ(boxes_.count(), 0u) << boxes_.last().text;

  // A folder that is gone by then changes nothing.
  std::filesystem::remove_all(otherOnDisk);
  g_ProgIniFile.SetUserPath(UserDir().c_str());
  View()->OnUserDirectory();
  EXPECT_STREQ(g_ProgIniFile.GetUserPath(), UserDir().c_str());
  EXPECT_EQ(GetProfileString("Settings", "UserPath", ""), other);
}

// A run without a user directory is set up by the first folder chosen, and
// only by that one.
TEST_F(ProgramTest, OnlyTheFirstUserDirectoryOfANewInstallationSetsItUp) {
  ASSERT_NE(Start(), nullptr);
  g_ProgIniFile.SetAdmin(TRUE);
  const std::string first = dir_.file("erste");
  const std::string second = dir_.file("zweite");
  for (const std::string& folder : {first, second}) std::filesystem::create_directories(folder);
  ASSERT_TRUE(WriteFileBytes(second + "/KELVIX.USR", "[USER-1]\r\nShortName=Fremd\r\n"));
  std::string chosen;
  Dialogs().chooseFolder = [&](const std::string&, const std::string&, const std::string&, std::string* out) {
    *out = chosen;
    return 1;
  };
  boxes_.Clear();

  chosen = first;
  View()->OnUserDirectory();
  EXPECT_EQ(g_LogFile.GetFileName(), first + "/KELVIX.LOG");
  EXPECT_TRUE(std::filesystem::exists(first + "/KELVIX.STP"));
  EXPECT_EQ(g_Measure.m_ChanList.GetCount(), 6);
  EXPECT_EQ(boxes_.count(), 0u) << boxes_.last().text;

  chosen = second;
  View()->OnUserDirectory();
  EXPECT_EQ(GetProfileString("Settings", "UserPath", ""), second);
  EXPECT_EQ(g_LogFile.GetFileName(), first + "/KELVIX.LOG");
  EXPECT_EQ(g_UserList.GetCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(second + "/KELVIX.STP"));
  EXPECT_EQ(g_Measure.m_ChanList.GetCount(), 6);
  EXPECT_EQ(boxes_.count(), 0u) << boxes_.last().text;
}

// A first set-up without the CAN library: every failure counted since the
// start is in the report file, after the run's one start line.
TEST_F(ProgramTest, ErrorCountMatchesTheReportFileAfterAFirstSetUp) {
  SetCanlibFileName(dir_.file("fehlt/libcanlib.so.1").c_str());
  ASSERT_NE(Start(), nullptr);
  const DWORD beforeSetUp = g_LogFile.GetErrorCount();
  EXPECT_GT(beforeSetUp, 0u);
  g_ProgIniFile.SetAdmin(TRUE);
  const std::string folder = dir_.file("neu");
  Dialogs().chooseFolder = [&](const std::string&, const std::string&, const std::string&, std::string* out) {
    *out = folder;
    return 1;
  };
  std::filesystem::create_directory(folder);
  View()->OnUserDirectory();
  EXPECT_GT(g_LogFile.GetErrorCount(), beforeSetUp);

  const std::string log = ReadFileBytes(folder + "/KELVIX.LOG");
  EXPECT_EQ(CountOf(log, ") - Datei: "), g_LogFile.GetErrorCount()) << log;
  EXPECT_EQ(CountOf(log, "Programm Start - "), 1u) << log;
  EXPECT_EQ(log.rfind("\r\nProgramm Start - ", 0), 0u) << log;
  EXPECT_EQ(CountOf(log, "\n (-"), 0u) << log;  // each names what failed
}

// A folder that takes no file is named when chosen, and stays unused unless
// the user wants it. /proc takes no file, not even from root.
TEST_F(ProgramTest, UserDirectoryThatTakesNoFileIsToldWhenChosen) {
  ASSERT_NE(Start(), nullptr);
  g_ProgIniFile.SetAdmin(TRUE);
  Dialogs().chooseFolder = [](const std::string&, const std::string&, const std::string&, std::string* out) {
    *out = "/proc";
    return 1;
  };
  boxes_.Clear();
  boxes_.Push(IDNO);
  View()->OnUserDirectory();
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text.rfind("Das Verzeichnis </proc> kann nicht beschrieben werden: ", 0), 0u)
      << boxes_.last().text;
  EXPECT_EQ(boxes_.last().type, MB_YESNO | MB_ICONEXCLAMATION);
  EXPECT_STREQ(g_ProgIniFile.GetUserPath(), "");
  EXPECT_EQ(g_LogFile.GetFileName(), "");
  EXPECT_EQ(GetProfileString("Settings", "UserPath", ""), "");
}

TEST_F(ProgramTest, ReportFileDeleteAndErrorAcknowledgement) {
  PrepareUserDir(2);
  ASSERT_NE(Start(), nullptr);
  g_ProgIniFile.SetAdmin(TRUE);
  const std::string log = UserFile("KELVIX.LOG");
  ASSERT_TRUE(std::filesystem::exists(log));

  boxes_.Push(IDNO);
  View()->OnReportFileDelete();
  EXPECT_EQ(boxes_.last().text, "Reportfile <" + log + "> l\xF6schen ?");
  EXPECT_EQ(boxes_.last().type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_TRUE(std::filesystem::exists(log));
  boxes_.Push(IDYES);
  View()->OnReportFileDelete();
  EXPECT_FALSE(std::filesystem::exists(log));
  View()->OnReportFileDelete();
  EXPECT_EQ(boxes_.last().text, "Reportfile <" + log + "> existiert nicht!");

  g_LogFile.ResetErrors();
  View()->OnErrorAcknowledge();
  EXPECT_EQ(boxes_.last().text, "Es sind keine Fehler aufgetreten");
  g_LogFile.Report(-1, nullptr, 1, "x");
  g_LogFile.Report(-2, nullptr, 2, "x");
  boxes_.Push(IDNO);
  View()->OnErrorAcknowledge();
  EXPECT_EQ(boxes_.last().text, "Es sind <2> Fehler aufgetreten. Details siehe Logfile. Fehler Flag l\xF6schen ?");
  EXPECT_EQ(g_LogFile.GetErrorCount(), 2u);
  boxes_.Push(IDYES);
  View()->OnErrorAcknowledge();
  View()->OnErrorAcknowledge();
  EXPECT_EQ(boxes_.last().text, "Es sind keine Fehler aufgetreten");
}

// The bottom row follows the lower edge, the table fills the space above it,
// and a narrower window keeps the status frame at its width.
TEST_F(ProgramTest, ResizingMovesTheBottomRow) {
  PrepareUserDir(2);
  ASSERT_NE(Start(), nullptr);
  ASSERT_NE(View()->GetResultTable(), nullptr);
  wxWindow* table = View()->GetResultTable()->GetGridWindow();
  wxWindow* button = View()->Item(IDC_START_STOP);
  wxWindow* frameBox = View()->Item(IDC_STATUS_FRAME);
  wxWindow* field = View()->Item(IDC_HW_STATUS);
  wxWindow* label = View()->Item(IDC_LABEL_HARDWARE);
  const wxRect tableBefore = table->GetRect();
  const int frameWidth = View()->ConvertDialogToPixels(wxSize(481, 40)).x;  // as the template lays it out
  const int fieldToFrame =  // as the template lays it out
      View()->ConvertDialogToPixels(wxPoint(136, 0)).x - View()->ConvertDialogToPixels(wxPoint(129, 0)).x;

  auto resize = [&](int cx, int cy) {
    View()->SetSize(cx, cy);
    View()->SendSizeEvent();
  };
  const wxSize form = View()->GetFormSize();
  resize(form.x + 200, form.y + 150);
  const int h = form.y + 150;
  const int w = form.x + 200;
  EXPECT_EQ(button->GetRect().GetBottom() + 1, h - 10);
  EXPECT_EQ(button->GetPosition().x, 10);
  EXPECT_EQ(frameBox->GetRect().GetBottom() + 1, h - 10);
  EXPECT_EQ(frameBox->GetRect().GetRight() + 1, w - 10);
  EXPECT_EQ(frameBox->GetPosition().x, button->GetRect().GetRight() + 1 + 10);
  EXPECT_EQ(field->GetRect().GetBottom() + 1, h - 10 - 10);
  EXPECT_EQ(field->GetPosition().x - frameBox->GetPosition().x, fieldToFrame);
  EXPECT_EQ(label->GetRect().GetBottom() + 1, field->GetPosition().y - 10);
  EXPECT_EQ(table->GetPosition().y, tableBefore.y);
  EXPECT_EQ(table->GetPosition().x, 10);
  EXPECT_EQ(table->GetRect().GetRight() + 1, w - 10);
  EXPECT_EQ(table->GetRect().GetBottom() + 1, frameBox->GetPosition().y - 10);

  // Narrower than the form: the bottom row shrinks as a whole and stays inside.
  resize(form.x - 300, form.y);
  EXPECT_LT(frameBox->GetSize().x, frameWidth);
  EXPECT_EQ(frameBox->GetRect().GetRight() + 1, form.x - 300 - 10);
  EXPECT_EQ(frameBox->GetPosition().x, button->GetRect().GetRight() + 1 + 10);
  EXPECT_EQ(button->GetRect().GetBottom() + 1, form.y - 10);
}

// However small the user makes the window, the bottom row fits whole below
// the table, and the smallest window fits a screen of 1024 x 768 with every
// control of the form inside it, none over another.
TEST_F(ProgramTest, NarrowWindowKeepsTheBottomRowWhole) {
  PrepareUserDir(2);
  ASSERT_NE(Start(), nullptr);
  ASSERT_NE(View()->GetResultTable(), nullptr);
  frame_->SetClientSize(200, 150);
  // The desktop gives the window its new size in its own time; the view then
  // fills it.
  ASSERT_TRUE(YieldUntil([&] { return View()->GetSize() == frame_->GetClientSize(); }));
  View()->SendSizeEvent();
  EXPECT_LE(frame_->GetSize().x, 1024 - 24);  // room for the desktop's window border
  EXPECT_LE(frame_->GetSize().y, 768 - 48);
  const wxSize client = View()->GetClientSize();
  EXPECT_GE(client.x, View()->GetMinimumFormSize().x);
  EXPECT_GE(client.y, View()->GetMinimumFormSize().y);
  const wxRect inside(wxPoint(0, 0), client);
  const wxRect table = View()->GetResultTable()->GetGridWindow()->GetRect();
  const wxRect frameBox = View()->Item(IDC_STATUS_FRAME)->GetRect();
  const int row[] = {IDC_START_STOP, IDC_HW_STATUS, IDC_MEAS_STATUS, IDC_ACTIVE_USER, IDC_USER_LIST,
                     IDC_LABEL_HARDWARE, IDC_LABEL_MEAS, IDC_LABEL_USER};
  for (int id : row) {
    const wxRect r = View()->Item(id)->GetRect();
    EXPECT_TRUE(inside.Contains(r)) << id;
    EXPECT_FALSE(table.Intersects(r)) << id;
    if (id != IDC_START_STOP) {
      EXPECT_TRUE(frameBox.Contains(r)) << id;
    }
    for (int other : row) {
      if (other != id) {
        EXPECT_FALSE(View()->Item(other)->GetRect().Intersects(r)) << id << " " << other;
      }
    }
  }
  EXPECT_TRUE(inside.Contains(frameBox));
  EXPECT_TRUE(TextFitsField(IDC_MEAS_STATUS));
  EXPECT_GT(table.GetHeight(), 0);

  // The longest texts of the status fields still show whole.
  const struct {
    int id;
    std::string text;
  } longest[] = {
      {IDC_MEAS_STATUS, StrFormat(shelltext::kMeasOn, 6)},
      {IDC_MEAS_STATUS, StrFormat(shelltext::kMeasFailing, 6)},
      {IDC_MEAS_STATUS, StrFormat(shelltext::kMeasHung, 6)},
      {IDC_HW_STATUS, "Modul nicht gestartet"},
      {IDC_HW_STATUS, "Keine Verbindung"},
  };
  for (const auto& c : longest) {
    SCOPED_TRACE(c.text);
    auto* field = dynamic_cast<wxTextCtrl*>(View()->Item(c.id));
    ASSERT_NE(field, nullptr);
    field->SetValue(ToWx(c.text));
    EXPECT_TRUE(TextFitsField(c.id));
  }
}

// After the column setup the table has the columns that the set shows.
TEST_F(ProgramTest, ColumnSetupRebuildsTheTable) {
  PrepareUserDir(2);
  ASSERT_NE(Start(), nullptr);
  CGridResultChan* table = View()->GetResultTable();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->GetColumnCount(), 12);
  std::string name;
  Dialogs().gridSetup = [&](CGridColInfo* set, const std::string& tableName) {
    name = tableName;
    set->SetVisibleById(5, FALSE);
    set->SetVisibleById(6, FALSE);
    return kIdOk;
  };
  View()->OnSetupResultTable();
  EXPECT_EQ(name, "Tabelle Setup Ergebnis");
  EXPECT_EQ(table->GetColumnCount(), 10);
  EXPECT_EQ(table->GetRowCount(), 2);
}

}  // namespace
