// The end of the session while message boxes and dialogs are open: each
// ends as cancelled, none opens afterwards, and the main window goes only
// once no modal loop runs inside it any more.

#include <sys/stat.h>

#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>

#include <chrono>
#include <functional>
#include <memory>

#include "app/dialogs/dlgsetpassw.h"
#include "app/sessionend.h"
#include "app/wxmsgbox.h"
#include "dialog_driving.h"
#include "measure/chan_support.h"
#include "grid/wxtext.h"
#include "platform/fspath.h"
#include "program_fixture.h"
#include "support/count_of.h"
#include "support/held_flush.h"
#include "support/permission_bits_hold.h"
#include "window_wait.h"

namespace {

std::string MessageOf(wxDialog* d) {
  auto* box = dynamic_cast<wxGenericMessageDialog*>(d);
  return box != nullptr ? FromWx(box->GetMessage()) : std::string();
}

class SessionEndTest : public ProgramTest {
 protected:
  void StartWithWxBoxes() {
    PrepareUserDir(2);
    ASSERT_NE(Start(), nullptr);
    InstallWxMessageBoxes();
  }

  std::size_t EndLines() const {
    return CountOf(ReadFileBytes(UserFile("KELVIX.LOG")), "Programm Ende durch Sitzungsende");
  }

  // The channel's disk holds a flush, which its row shows at once (no
  // bound), and answers; then it holds one again, counted: that hold.
  std::unique_ptr<HeldFlush> HangTwice(CMeasChan* chan) {
    g_Measure.SetWriteHungBound(std::chrono::milliseconds(0));
    const std::string path = ToSystemPath(chan->GetDataFilePath());
    const auto holdTheDisk = [&](HeldFlush& hung) {
      EXPECT_TRUE(TickUntilHeld(chan, hung));
      Tick();
      EXPECT_EQ(g_Measure.CountWriteHangs(), 1);
    };
    {
      HeldFlush hung(path);
      holdTheDisk(hung);
      hung.Open();
      EXPECT_TRUE(TickUntil([] { return g_Measure.CountWriteHangs() == 0; }));
    }
    auto hung = std::make_unique<HeldFlush>(path);
    holdTheDisk(*hung);
    return hung;
  }
};

TEST_F(SessionEndTest, OpenBoxEndsWithItsCancellingAnswerWhileTheFrameStays) {
  StartWithWxBoxes();
  const struct {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_YESNO | MB_ICONQUESTION, IDNO},
      {MB_YESNOCANCEL | MB_ICONEXCLAMATION, IDCANCEL},
      {MB_OKCANCEL, IDCANCEL},
  };
  for (const auto& c : cases) {
    CSessionEnd end;
    std::string shown;
    bool closedInside = true;
    WhenModal([&](wxDialog* d) {
      shown = MessageOf(d);
      end.Begin();
      closedInside = end.CloseMainWindow();
    });
    EXPECT_EQ(AfxMessageBox("Anmeldung erfolgreich!", c.type), c.answer) << c.type;
    EXPECT_EQ(shown, "Anmeldung erfolgreich!");
    // Inside the box's loop the frame must not go: the box would outlive it.
    EXPECT_FALSE(closedInside) << c.type;
    EXPECT_FALSE(MainFrameGone());
  }
  EXPECT_EQ(EndLines(), 0u);

  CSessionEnd end;
  end.Begin();
  ASSERT_TRUE(EndClosesTheFrame(end));
  EXPECT_EQ(EndLines(), 1u);
  EXPECT_EQ(g_Measure.IsCanOpen(), 0);
}

TEST_F(SessionEndTest, AfterTheEndBoxesAndDialogsAnswerAtOnce) {
  StartWithWxBoxes();
  CSessionEnd end;
  end.Begin();
  // Nobody closes them: each returns without a loop of its own.
  EXPECT_EQ(AfxMessageBox("Programm wirklich beenden J/N ?", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(AfxMessageBox("Passwort ung\xFCltig", MB_OK), IDOK);
  EXPECT_EQ(AfxMessageBox("Datei \xFC" "berschreiben?", MB_YESNOCANCEL), IDCANCEL);
  const ShellDialogs& dialogs = Dialogs();
  for (const auto& run : {dialogs.password, dialogs.options, dialogs.setMeas, dialogs.hardware, dialogs.measChan,
                          dialogs.userList, dialogs.about}) {
    EXPECT_EQ(run(frame_), kIdCancel);
  }
  EXPECT_EQ(InnermostModal(), nullptr);

  // A close by the user is refused by the close rule's No; the session's end closes all the same.
  EXPECT_FALSE(CloseProgram(false));
  ASSERT_TRUE(EndClosesTheFrame(end));
  EXPECT_EQ(EndLines(), 1u);
}

TEST_F(SessionEndTest, OpenDialogEndsAsCancelled) {
  StartWithWxBoxes();
  CSessionEnd end;
  bool passwordDialog = false;
  bool closedInside = true;
  WhenModal([&](wxDialog* d) {
    passwordDialog = dynamic_cast<CDlgSetPassw*>(d) != nullptr;
    end.Begin();
    closedInside = end.CloseMainWindow();
  });
  // The login fails as if cancelled; its message box then answers at once.
  View()->OnAdminPassword();
  EXPECT_TRUE(passwordDialog);
  EXPECT_FALSE(closedInside);
  EXPECT_EQ(g_ProgIniFile.IsAdmin(), 0);
  ASSERT_TRUE(EndClosesTheFrame(end));
}

TEST_F(SessionEndTest, BoxInsideADialogEndsWithIt) {
  StartWithWxBoxes();
  CSessionEnd end;
  int boxAnswer = 0;
  bool closedInside = true;
  WhenModal([&](wxDialog*) {
    WhenModal([&](wxDialog*) {
      end.Begin();
      closedInside = end.CloseMainWindow();
    });
    boxAnswer = AfxMessageBox("Daten \xFC" "bernehmen?", MB_YESNO);
  });
  EXPECT_EQ(Dialogs().about(frame_), kIdCancel);
  EXPECT_EQ(boxAnswer, IDNO);
  EXPECT_FALSE(closedInside);
  EXPECT_EQ(InnermostModal(), nullptr);
  ASSERT_TRUE(EndClosesTheFrame(end));
}

// The report line of a session that ends while channels run names them.
TEST_F(SessionEndTest, EndLineNamesTheRunningChannels) {
  PrepareUserDir(3);
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(StartChannels({1, 3}));
  CSessionEnd end;
  end.Begin();
  ASSERT_TRUE(EndClosesTheFrame(end));
  EXPECT_NE(ReadFileBytes(UserFile("KELVIX.LOG")).find("Programm Ende durch Sitzungsende - laufende Kan\xE4le: Kanal 1, "
                                                       "Kanal 3 \r\n"),
            std::string::npos);
}

// The session ends while one channel's disk hangs: the program waits for the
// files a bounded time, names in one report line the file whose last records
// did not reach it, and ends with 0; the other file is whole.
TEST_F(SessionEndTest, HungFileHoldsTheEndOnlyForAWhile) {
  PrepareUserDir(3);
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(StartChannels({1, 3}));
  const std::string hungFile = g_Measure.m_ChanList.GetAt(1)->GetDataFilePath();
  const std::string soundFile = g_Measure.m_ChanList.GetAt(3)->GetDataFilePath();
  ASSERT_TRUE(TickUntil([&] { return FileSize(soundFile) >= 1036 + 2 * 8; }));
  HeldFlush hung(ToSystemPath(hungFile.c_str()));
  // Ticks that wait for no file: the hung one would hold them.
  const DWORD counter = g_Measure.m_ChanList.GetAt(1)->GetLastCounter();
  for (int i = 0; i < 600 && g_Measure.m_ChanList.GetAt(1)->GetLastCounter() < counter + 3 && !HasFatalFailure(); ++i) {
    SimTick(g_Measure, [this] { View()->OnTimer(); });
  }
  ASSERT_TRUE(hung.WaitUntilHeld());
  const long soundRecords = g_Measure.m_ChanList.GetAt(3)->GetCountSinceStart();

  CSessionEnd end;
  end.Begin();
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(EndClosesTheFrame(end));
  EXPECT_EQ(EndProgram(), 0);
  // It waited its while for the file and then went without it, while the
  // flush was still held (the test lets it go at its end): the report line
  // names the file.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(MEAS_END_WAIT_MS));

  const std::string log = ReadFileBytes(UserFile("KELVIX.LOG"));
  EXPECT_EQ(CountOf(log, "nicht rechtzeitig geschlossen"), 1u) << log;
  EXPECT_NE(log.find("letzte Messwerte fehlen evtl.: " + hungFile + " (-12) - Datei: qorn_meas"), std::string::npos)
      << log;
  EXPECT_EQ(log.find(soundFile), std::string::npos) << log;
  EXPECT_EQ(FileSize(soundFile), 1036 + soundRecords * 8);  // every record it was given
  EXPECT_EQ((FileSize(hungFile) - 1036) % 8, 0);
}

// Every count still waiting at the session's end reaches the report file
// before the end's line: the module dropped out twice while channels ran
// (the second counted, with the values it cost), and channel 1's disk hung
// twice, the second time still at the end. The program waits its while for
// that file, and the end line comes last.
TEST_F(SessionEndTest, CountsStillWaitingAreToldBeforeTheEndLine) {
  PrepareUserDir(3);
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(StartChannels({1, 3}));
  CMeasChan* chan = g_Measure.m_ChanList.GetAt(1);
  ASSERT_TRUE(TickUntil([&] { return chan->GetCountSinceStart() > 1; }));
  for (int i = 0; i < 2; ++i) {
    canSimModuleSetSilent(1);
    ASSERT_TRUE(TickUntil([] { return g_Measure.m_bConnectionOk == 0; }));
    for (int t = 0; t < 50; ++t) Tick();
    canSimModuleSetSilent(0);
    const DWORD counter = chan->GetLastCounter();
    ASSERT_TRUE(TickUntil([&] { return chan->GetLastCounter() > counter; }));
  }
  const std::unique_ptr<HeldFlush> hung = HangTwice(chan);
  ASSERT_FALSE(HasFailure());
  const std::string before = ReadFileBytes(UserFile("KELVIX.LOG"));
  EXPECT_EQ(CountOf(before, "mal "), 0u) << before;

  CSessionEnd end;
  end.Begin();
  ASSERT_TRUE(EndClosesTheFrame(end));
  const std::string log = ReadFileBytes(UserFile("KELVIX.LOG"));
  const std::size_t endLine = log.find("Programm Ende durch Sitzungsende - laufende Kan\xE4le: Kanal 1, Kanal 3");
  ASSERT_NE(endLine, std::string::npos) << log;
  EXPECT_EQ(log.find("\r\n", endLine), log.size() - 2) << "the end line is the last";
  for (const std::string& count :
       {std::string("Messkanal <Kanal 1> - Datentr\xE4ger antwortete 1 mal verz\xF6gert (l\xE4ngste "),
        std::string("Modul 1 mal ohne Antwort"),
        std::string(" weiteren L\xFC" "cke"), std::string("nicht rechtzeitig geschlossen")}) {
    EXPECT_LT(log.find(count, before.size()), endLine) << count << "\n" << log;
  }
  EXPECT_NE(log.find("und antwortet nicht seit "), std::string::npos) << log;
}

// The user ends the program with "Beenden" after the stop, while the stopped
// channel's disk hangs the second time: its count is told before the user's
// end line.
TEST_F(SessionEndTest, MenuEndTellsTheCountOfAFileStillClosingBeforeItsLine) {
  PrepareUserDir(2);
  ASSERT_NE(Start(), nullptr);
  ASSERT_TRUE(StartChannels({1}));
  CMeasChan* chan = g_Measure.m_ChanList.GetAt(1);
  ASSERT_TRUE(TickUntil([&] { return chan->GetCountSinceStart() > 1; }));
  const std::unique_ptr<HeldFlush> hung = HangTwice(chan);
  ASSERT_FALSE(HasFailure());
  chan->SetOnFlag(FALSE);
  ASSERT_EQ(g_Measure.StartStop(), 2);
  Tick();
  ASSERT_TRUE(chan->IsClosing());

  g_UserList.SetActiveUser("Demo");
  boxes_.Push(IDYES);
  ASSERT_TRUE(CloseProgram(false));
  const std::string log = ReadFileBytes(UserFile("KELVIX.LOG"));
  const std::size_t endLine = log.find("Programm Stop durch User: Demo ");
  ASSERT_NE(endLine, std::string::npos) << log;
  EXPECT_EQ(log.find("\r\n", endLine), log.size() - 2) << "the end line is the last";
  EXPECT_LT(log.find("Messkanal <Kanal 1> - Datentr\xE4ger antwortete 1 mal verz\xF6gert (l\xE4ngste "), endLine) << log;
  EXPECT_LT(log.find("nicht rechtzeitig geschlossen"), endLine) << log;
}

// The session's end shows no box: an options file that the program could not
// read keeps its bytes all the same, and the report file says that this
// session's sets are not saved.
TEST_F(SessionEndTest, OptionsFileThatCannotBeReadIsKeptAndReported) {
  PrepareUserDir(2, {"Demo"}, /*withOptions=*/false);
  const std::string userSets = "[GRID_START]\r\nItem-3=11, 310, 1, Kommentar\r\n";
  const std::string options = WriteUnreadableOptions(userSets);
  {
    PermissionBitsHold hold;  // as a user without root's rights
    ASSERT_TRUE(hold.InForce());
    ASSERT_NE(Start(), nullptr);
    InstallWxMessageBoxes();
    ASSERT_TRUE(TickUntil([] { return g_Measure.m_bConnectionOk != 0; }));
    CSessionEnd end;
    end.Begin();
    ASSERT_TRUE(EndClosesTheFrame(end));
    EXPECT_EQ(EndProgram(), 0);
  }
  const std::string log = ReadFileBytes(UserFile("KELVIX.LOG"));
  EXPECT_EQ(EndLines(), 1u) << log;
  EXPECT_EQ(CountOf(log, "Einstellungen der Tabellen nicht gespeichert - Optionsfile " + options +
                             " war beim Start nicht lesbar (keine Berechtigung) und bleibt unver\xE4ndert"),
            1u)
      << log;
  EXPECT_EQ(ReadFileBytes(options), userSets);
}

// A pop-up menu runs a loop of its own, which only the user ends.
TEST_F(SessionEndTest, FrameWaitsForAnOpenPopupMenu) {
  StartWithWxBoxes();
  CSessionEnd end;
  wxMenu menu;
  menu.Append(wxID_ANY, ToWx("Tabellen Update"));
  // Escape closes the menu once it shows, and with it the keyboard; an
  // Escape that never arrived would leave the test inside the menu.
  bool open = false;
  MenuHangBound bound;
  menu.Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
    open = true;
    bound.Opened(&menu);
    e.Skip();
  });
  menu.Bind(wxEVT_MENU_CLOSE, [&](wxMenuEvent& e) {
    bound.Closed();
    e.Skip();
  });
  bool seenRunning = false;
  bool closedInside = true;
  bool sentEscape = false;
  std::function<void()> whenOpen = [&] {
    if (!open) {
      View()->CallAfter(whenOpen);
      return;
    }
    end.Begin();
    // Closed under the menu, the window would leave its loop waiting for ever.
    seenRunning = end.ModalLoopRunning();
    if (seenRunning) closedInside = end.CloseMainWindow();
    sentEscape = PressKeyWithoutYield(kKeysymEscape);
  };
  ASSERT_TRUE(ShownWithKeyboard(frame_));
  View()->CallAfter(whenOpen);
  View()->PopupMenu(&menu);
  EXPECT_TRUE(sentEscape) << "no Escape could be sent";
  EXPECT_FALSE(bound.ClosedHere()) << "Escape did not close the menu";
  EXPECT_TRUE(seenRunning);
  EXPECT_FALSE(closedInside);
  ASSERT_TRUE(EndClosesTheFrame(end));
}

}  // namespace
