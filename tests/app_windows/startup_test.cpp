// The program's start and end: user directory from the settings store,
// report file and options message, a second instance, the close rule and
// the desktop's log-off.

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/menu.h>
#include <wx/prntbase.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <functional>

#include "app/dialogs/aboutdlg.h"
#include "app/programsettings.h"
#include "app/shellrules.h"
#include "app/startsteps.h"
#include "program_fixture.h"
#include "resources/menu_mainframe.h"
#include "resources/tmpl_about.h"
#include "resources/tmpl_mainform.h"
#include "support/count_of.h"
#include "support/permission_bits_hold.h"
#include "tools_source/strtools.h"
#include "window_wait.h"

namespace {

const char kStartLine[] =
    "Programm Start - KELVIX - Version: V1.4 - Revision 1 (13.03.2022) - Rev. 1 (13.03.2022) - ";

TEST_F(ProgramTest, StartWithoutUserPathHasNoFiles) {
  ASSERT_NE(Start(), nullptr);
  // No options message: only the measurement, which has no configuration, complains.
  ASSERT_EQ(boxes_.count(), 1u) << boxes_.last().text;
  EXPECT_EQ(boxes_.last().text.rfind("Fehler Open: ", 0), 0u) << boxes_.last().text;
  // A new installation is told how to set itself up.
  EXPECT_NE(boxes_.last().text.find(shelltext::kFirstStartHint), std::string::npos) << boxes_.last().text;
  EXPECT_STREQ(g_ProgIniFile.GetUserPath(), "");
  EXPECT_STREQ(g_ProgIniFile.GetOptionsFile(), "");
  EXPECT_STREQ(g_ProgIniFile.GetConfigFile(), "");
  EXPECT_STREQ(g_ProgIniFile.GetReportFile(), "");
  EXPECT_EQ(g_LogFile.GetFileName(), "");
  EXPECT_TRUE(frame_->IsShown());
  EXPECT_EQ(frame_->GetTitle(), wxString(L"Unbenannt - KELVIX"));
  EXPECT_TRUE(View()->IsTimerRunning());
  EXPECT_EQ(View()->GetItemText(IDC_MEAS_STATUS), "Messung Aus");

  // The end of the run writes the options nowhere.
  ASSERT_TRUE(CloseProgram(true));
  EXPECT_EQ(EndProgram(), 0);
  EXPECT_FALSE(std::filesystem::exists(SettingsStorePath()));
  EXPECT_FALSE(std::filesystem::exists(UserDir()));
}

// The settings file names a CAN library that is not there: the start says
// which file it tried and why, and the program runs on without a connection.
TEST_F(ProgramTest, CanLibraryThatCannotBeLoadedIsNamedAndTheProgramRunsOn) {
  PrepareUserDir(2);
  const std::string missing = dir_.file("can/libcanlib.so.1");
  const std::string settingsFile = dir_.file("kelvix.ini");
  ASSERT_TRUE(WriteFileBytes(settingsFile, "[Admin]\r\nDefaultPassword=Qelum\r\n[CAN]\r\nLibrary=" + missing + "\r\n"));
  ApplyProgramSettings(LoadProgramSettings(settingsFile));
  ASSERT_NE(Start(), nullptr);

  ASSERT_EQ(boxes_.count(), 1u) << boxes_.last().text;
  const std::string text = boxes_.last().text;
  const std::string cause = "Kvaser Treiber CanOpen - Dll <" + missing + "> nicht geladen - Fehler LoadLibrary: " +
                            missing + ": cannot open shared object file: No such file or directory";
  EXPECT_EQ(text.rfind("Fehler Open: ", 0), 0u) << text;
  EXPECT_NE(text.find(cause), std::string::npos) << text;
  EXPECT_NE(ReadFileBytes(UserFile("KELVIX.LOG")).find(cause), std::string::npos);
  // Both say where the library is set.
  const std::string hint = StrFormat(kCanLibraryHint, ProgramSettingsPath().c_str(), kCanlibFileName);
  EXPECT_NE(hint.find("[CAN], Eintrag Library="), std::string::npos) << hint;
  EXPECT_NE(text.find(cause + "\n\n" + hint), std::string::npos) << text;  // after a blank line
  EXPECT_NE(ReadFileBytes(UserFile("KELVIX.LOG")).find(hint), std::string::npos);

  for (int i = 0; i < 50; ++i) Tick();
  EXPECT_TRUE(frame_->IsShown());
  EXPECT_TRUE(View()->IsTimerRunning());
  EXPECT_EQ(g_Measure.m_pChannel, nullptr);
  EXPECT_EQ(g_Measure.m_bConnectionOk, 0);
  EXPECT_EQ(View()->GetItemText(IDC_HW_STATUS), "Keine Verbindung");
  EXPECT_EQ(boxes_.count(), 1u) << boxes_.last().text;
  ASSERT_TRUE(CloseProgram(true));
}

TEST_F(ProgramTest, StartWithUserPathNamesTheReportFileAndChecksTheOptions) {
  PrepareUserDir(2, {"Demo"}, /*withOptions=*/false);
  ASSERT_NE(Start(), nullptr);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text, "Fehler bei Laden Programm INI File <" + UserFile("KELVIX.OPT") +
                                    "> - Fehler: nicht gefunden - Default Werte gesetzt!");
  EXPECT_EQ(g_LogFile.GetFileName(), UserFile("KELVIX.LOG"));
  EXPECT_STREQ(g_ProgIniFile.GetConfigFile(), UserFile("KELVIX.STP").c_str());
  EXPECT_STREQ(g_ProgIniFile.GetUserListFile(), UserFile("KELVIX.USR").c_str());
  const std::string log = ReadFileBytes(UserFile("KELVIX.LOG"));
  EXPECT_NE(log.find(std::string("\n") + kStartLine), std::string::npos) << log;
  EXPECT_EQ(g_UserList.GetCount(), 1);
  EXPECT_EQ(g_Measure.m_ChanList.GetCount(), 2);

  // The column sets were defined, so the end rewrites the options file with them.
  ASSERT_TRUE(CloseProgram(true));
  EndProgram();
  const std::string opt = ReadFileBytes(UserFile("KELVIX.OPT"));
  for (const char* section : {"[GRID_USER]", "[GRID_RESULT]", "[GRID_SETUP]", "[GRID_START]"}) {
    EXPECT_NE(opt.find(section), std::string::npos) << section;
  }
}

// What stands at the options path but is no readable file is one fault: the
// start's report names it once, not once for each of the four column sets.
TEST_F(ProgramTest, OptionsFileThatCannotBeReadIsReportedOnce) {
  struct Case {
    const char* what;
    std::function<bool(const std::string&)> make;
    const char* cause;
  } cases[] = {
      {"folder", [](const std::string& p) { return std::filesystem::create_directory(p); }, " ist ein Ordner"},
      {"pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, " ist keine normale Datei"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramGlobals();
    std::filesystem::remove_all(UserDir());
    PrepareUserDir(2, {"Demo"}, /*withOptions=*/false);
    ASSERT_TRUE(c.make(UserFile("KELVIX.OPT")));
    ASSERT_NE(Start(), nullptr);
    const std::string log = ReadFileBytes(UserFile("KELVIX.LOG"));
    EXPECT_EQ(CountOf(log, "Optionsfile " + UserFile("KELVIX.OPT") + c.cause), 1u) << log;
    ASSERT_TRUE(CloseProgram(true));
  }
}

// Options that cannot be saved at the end are told once, with the reason.
TEST_F(ProgramTest, OptionsThatCannotBeSavedAreTold) {
  PrepareUserDir(2, {"Demo"}, /*withOptions=*/false);
  std::filesystem::create_directory(UserFile("KELVIX.OPT"));
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(CloseProgram(true));
  boxes_.Clear();
  EndProgram();
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{StrFormat(kOptionsNotSaved, UserFile("KELVIX.OPT").c_str(),
                                                                "ist ein Ordner")});
  EXPECT_EQ(boxes_.last().type, MB_OK | MB_ICONEXCLAMATION);
}

// A user's options file that the program cannot read holds the user's column
// sets: a whole session leaves its bytes as they are, and the end tells once,
// in a box and in the report file, that this session's sets are not saved.
TEST_F(ProgramTest, OptionsFileThatCannotBeReadIsKeptAndTheEndTellsIt) {
  PrepareUserDir(2, {"Demo"}, /*withOptions=*/false);
  const std::string userSets = "[GRID_RESULT]\r\nItem-0=1, 45, 1, Kanal\r\nItem-2=4, 260, 1, Temperatur\r\n";
  const std::string options = WriteUnreadableOptions(userSets);
  {
    PermissionBitsHold hold;  // as a user without root's rights
    ASSERT_TRUE(hold.InForce());
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(boxes_.count(), 0u) << boxes_.last().text;
    ASSERT_TRUE(TickUntil([] { return g_Measure.m_bConnectionOk != 0; }));
    ASSERT_TRUE(CloseProgram(true));
    EXPECT_EQ(EndProgram(), 0);
  }
  const std::string cause = "nicht lesbar (keine Berechtigung)";
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{StrFormat(kOptionsKeptUnread, options.c_str(), cause.c_str())});
  EXPECT_EQ(boxes_.last().type, MB_OK | MB_ICONEXCLAMATION);
  const std::string log = ReadFileBytes(UserFile("KELVIX.LOG"));
  EXPECT_EQ(CountOf(log, "Optionsfile " + options + " " + cause + " (-4)"), 1u) << log;
  EXPECT_EQ(CountOf(log, "Einstellungen der Tabellen nicht gespeichert - Optionsfile " + options + " war beim Start " +
                             cause + " und bleibt unver\xE4ndert"),
            1u)
      << log;
  EXPECT_EQ(ReadFileBytes(options), userSets);
}

TEST_F(ProgramTest, SecondInstanceIsRefusedAndTouchesNothing) {
  PrepareUserDir(2);
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    // The first instance holds the lock until the test lets it go.
    ::close(ready[0]);
    ::close(release[1]);
    CSingleInstanceGuard guard(kSingleInstanceName, dir_.path().c_str());
    char c = 1;
    (void)!::write(ready[1], &c, 1);
    (void)!::read(release[0], &c, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);

  EXPECT_EQ(Start(), nullptr);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text, "QUORIN2010 l\xE4uft bereits !");
  EXPECT_TRUE(MainFrameGone());
  EXPECT_STREQ(g_ProgIniFile.GetUserPath(), "");  // the settings store was not read
  EndProgram();
  EXPECT_FALSE(std::filesystem::exists(UserFile("KELVIX.LOG")));
  EXPECT_EQ(ReadFileBytes(UserFile("KELVIX.OPT")), "");

  // Once the first instance has ended, a start succeeds.
  ::close(release[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  ::close(ready[0]);
  boxes_.Clear();
  EXPECT_NE(Start(), nullptr);
  EXPECT_EQ(boxes_.count(), 0u) << boxes_.last().text;
}

TEST_F(ProgramTest, CloseRuleAsksAndReportsTheUser) {
  PrepareUserDir(2);
  ASSERT_NE(Start(), nullptr);
  ASSERT_EQ(boxes_.count(), 0u) << boxes_.last().text;

  // No: the program goes on and writes nothing.
  boxes_.Push(IDNO);
  EXPECT_FALSE(CloseProgram(false));
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text, "Programm wirklich beenden J/N ?");
  EXPECT_EQ(boxes_.last().type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(ReadFileBytes(UserFile("KELVIX.LOG")).find("Programm Stop"), std::string::npos);

  // Yes: one report line with the active user, and the measurement closes.
  g_UserList.SetActiveUser("Demo");
  boxes_.Push(IDYES);
  EXPECT_TRUE(CloseProgram(false));
  EXPECT_NE(ReadFileBytes(UserFile("KELVIX.LOG")).find("Programm Stop durch User: Demo "), std::string::npos);
  EXPECT_EQ(g_Measure.IsCanOpen(), 0);
}

TEST_F(ProgramTest, CloseIsRefusedWhileMeasuringButNotAtLogOff) {
  PrepareUserDir(2);
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(StartChannels({1}));
  ASSERT_TRUE(g_Measure.IsMeasuring());

  EXPECT_FALSE(CloseProgram(false));
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text, "Messung l\xE4uft ! Programm kann nicht beendet werden !");
  EXPECT_TRUE(View()->IsTimerRunning());

  // The desktop's log-off closes without asking, also while channels run.
  boxes_.Clear();
  frame_->OnEndSession();
  wxTheApp->ProcessIdle();
  EXPECT_TRUE(MainFrameGone());
  frame_ = nullptr;
  EXPECT_EQ(boxes_.count(), 0u) << boxes_.last().text;
  EXPECT_EQ(g_Measure.IsCanOpen(), 0);
}

// A file named on the command line becomes the document's title; nothing is
// read from it, but it must be there. A missing one ends the start, told, also
// when its absolute path begins with "/" as a switch does.
TEST_F(ProgramTest, DocumentFromTheCommandLine) {
  const std::string doc = dir_.file("messung.kvx");
  ASSERT_TRUE(WriteFileBytes(doc, "x"));
  ASSERT_NE(Start({"/opt/kelvix/kelvix", doc}), nullptr);
  EXPECT_EQ(frame_->GetTitle(), wxString("messung.kvx - KELVIX"));
  ASSERT_TRUE(CloseProgram(true));

  for (const std::string& missing : {std::string("kelvix-fehlt/fehlt.kvx"), dir_.file("fehlt/messung.kvx")}) {
    SCOPED_TRACE(missing);
    ResetProgramGlobals();
    boxes_.Clear();
    EXPECT_EQ(Start({"/opt/kelvix/kelvix", missing}), nullptr);
    EXPECT_EQ(boxes_.last().text, "Fehler beim \xD6" "ffnen des Dokuments.");
    EXPECT_TRUE(MainFrameGone());
  }
}

// Switches that are no file are skipped, as the framework's parser skips
// them; only "/ADMIN" asks for the password.
TEST_F(ProgramTest, SwitchesOnTheCommandLineStartTheProgram) {
  int logins = 0;
  Dialogs().password = [&](wxWindow*) { return ++logins, kIdCancel; };
  for (const char* sw : {"/admin", "/foo", "/FOO", "/ADMIN"}) {
    SCOPED_TRACE(sw);
    ResetProgramGlobals();
    boxes_.Clear();
    ASSERT_NE(Start({"/opt/kelvix/kelvix", sw}), nullptr);
    EXPECT_TRUE(frame_->IsShown());
    EXPECT_EQ(frame_->GetTitle(), wxString(L"Unbenannt - KELVIX"));
    for (const std::string& text : boxes_.texts()) EXPECT_NE(text, shelltext::kOpenDocFailed);
    ASSERT_TRUE(CloseProgram(true));
  }
  EXPECT_EQ(logins, 1);
}

// A lock that cannot be taken would not keep a second start out either: the
// program says so and touches nothing.
TEST_F(ProgramTest, StartIsRefusedWhenTheLockCannotBeTaken) {
  PrepareUserDir(2);
  const std::string lock = dir_.file(CSingleInstanceGuard::LockFileName(kSingleInstanceName));
  ASSERT_EQ(::symlink(UserFile("KELVIX.LOG").c_str(), lock.c_str()), 0);
  const passwd* me = ::getpwuid(::geteuid());
  ASSERT_NE(me, nullptr);

  EXPECT_EQ(Start(), nullptr);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text,
            "Programm Start nicht m\xF6glich - die Sperre gegen einen zweiten Start kann nicht gesetzt werden: "
            "Sperrdatei <" + lock + "> ist ein symbolischer Link von Benutzer <" + me->pw_name + ">!");
  EXPECT_EQ(boxes_.last().type, MB_OK | MB_ICONSTOP);
  EXPECT_TRUE(MainFrameGone());
  EXPECT_STREQ(g_ProgIniFile.GetUserPath(), "");  // the settings store was not read
  EndProgram();
  EXPECT_FALSE(std::filesystem::exists(UserFile("KELVIX.LOG")));
  EXPECT_EQ(ReadFileBytes(UserFile("KELVIX.OPT")), "");
}

TEST_F(ProgramTest, FrameGreysTheDocumentCommands) {
  ASSERT_NE(Start(), nullptr);
  wxMenuBar* bar = frame_->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetMenuCount(), 6u);
  EXPECT_EQ(bar->GetMenuLabel(3), wxString(L"Messung"));
  bar->GetMenu(0)->UpdateUI();
  for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_MRU_FILE1}) {
    EXPECT_FALSE(bar->IsEnabled(WxCommandId(id))) << id;
  }
  EXPECT_TRUE(bar->IsEnabled(WxCommandId(ID_FILE_PRINT)));
  EXPECT_EQ(bar->FindItem(WxCommandId(ID_FILE_NEW))->GetItemLabel(), wxString(L"&Neu\tStrg+N"));
  EXPECT_EQ(bar->GetHelpString(WxCommandId(ID_MEAS_HARDWARE)), wxString(L"Einstellungen Messkanäle"));

  wxToolBar* tools = frame_->GetToolBar();
  ASSERT_NE(tools, nullptr);
  frame_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) {
    EXPECT_FALSE(tools->GetToolEnabled(WxCommandId(id))) << id;
  }
  EXPECT_TRUE(tools->GetToolEnabled(WxCommandId(ID_FILE_PRINT)));
  EXPECT_TRUE(tools->GetToolEnabled(WxCommandId(ID_APP_ABOUT)));
  EXPECT_EQ(frame_->GetStatusPaneText(0), "Bereit");
}

// The key indicators show the keyboard's lock states.
TEST_F(ProgramTest, KeyIndicatorsFollowTheLocks) {
  ASSERT_NE(Start(), nullptr);
  frame_->UpdateKeyIndicators();
  const bool capsBefore = wxGetKeyState(WXK_CAPITAL);
  EXPECT_EQ(frame_->GetStatusPaneText(1), capsBefore ? "UF" : "");
  wxUIActionSimulator sim;
  // The display takes the key in its own time.
  auto toggleCaps = [&](bool to) {
    sim.KeyDown(WXK_CAPITAL);
    sim.KeyUp(WXK_CAPITAL);
    return YieldUntil([&] { return wxGetKeyState(WXK_CAPITAL) == to; });
  };
  ASSERT_TRUE(toggleCaps(!capsBefore)) << "the display took no lock key";
  frame_->UpdateKeyIndicators();
  const std::string shown = frame_->GetStatusPaneText(1);
  EXPECT_TRUE(toggleCaps(capsBefore));
  EXPECT_EQ(shown, !capsBefore ? "UF" : "");
  EXPECT_EQ(frame_->GetStatusPaneText(2), wxGetKeyState(WXK_NUMLOCK) ? "NUM" : "");
  EXPECT_EQ(frame_->GetStatusPaneText(3), wxGetKeyState(WXK_SCROLL) ? "RF" : "");
}

// The indicators ask the keyboard when a key goes down or up, or the
// window is activated; an idle program asks nothing.
int g_keyReads = 0;
bool CapsOnOthersOff(wxKeyCode key) {
  ++g_keyReads;
  return key == WXK_CAPITAL;
}

TEST_F(ProgramTest, KeyIndicatorsReadTheKeyboardOnKeysNotWhenIdle) {
  const KeyStateReader before = SetKeyStateReader(CapsOnOthersOff);
  ASSERT_NE(Start(), nullptr);
  g_keyReads = 0;
  for (int i = 0; i < 20; ++i) {
    wxIdleEvent idle;
    frame_->ProcessWindowEvent(idle);
    wxTheApp->ProcessIdle();
  }
  EXPECT_EQ(g_keyReads, 0);

  const struct {
    wxEventType type;
    wxWindow* target;
  } keys[] = {{wxEVT_KEY_DOWN, View()->Item(IDC_HW_STATUS)}, {wxEVT_KEY_UP, View()}};
  for (const auto& k : keys) {
    g_keyReads = 0;
    wxKeyEvent key(k.type);
    key.m_keyCode = WXK_CAPITAL;
    key.SetEventObject(k.target);
    k.target->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(g_keyReads, 3);
  }
  EXPECT_EQ(frame_->GetStatusPaneText(1), "UF");
  EXPECT_EQ(frame_->GetStatusPaneText(2), "");

  g_keyReads = 0;
  wxActivateEvent activate(wxEVT_ACTIVATE, true);
  activate.SetEventObject(frame_);
  frame_->ProcessWindowEvent(activate);
  EXPECT_EQ(g_keyReads, 3);
  SetKeyStateReader(before);
}

TEST(AboutBox, ShowsVersionAndRevision) {
  CAboutDlg dlg(nullptr);
  dlg.Initialize();
  EXPECT_EQ(dlg.GetTitle(), wxString(L"Info über KELVIX"));
  EXPECT_EQ(dlg.GetItemText(IDC_ABOUT_VERSION), "KELVIX - Version: V1.4 - Revision 1 (13.03.2022)");
  EXPECT_EQ(dlg.GetItemText(IDC_ABOUT_REVISION), "Rev. 1 (13.03.2022)");
}

}  // namespace

namespace {

// The print preview opens in a window of its own beside the program.
TEST_F(ProgramTest, PrintPreviewOpens) {
  ASSERT_NE(Start(), nullptr);
  View()->OnFilePrintPreview();
  wxPreviewFrame* preview = nullptr;
  for (wxWindow* w : wxTopLevelWindows) {
    if (auto* p = dynamic_cast<wxPreviewFrame*>(w)) preview = p;
  }
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetTitle(), wxString("Seitenansicht"));
  preview->Close(true);
  wxTheApp->ProcessIdle();
}

}  // namespace
