// A message box opened inside a tick runs a message loop of its own, and the
// view's timer goes on delivering ticks to it while the box is open. Such a
// tick must not run a second cycle inside the first.

#include <wx/timer.h>

#include "program_fixture.h"
#include "support/log_file_scope.h"

namespace {

class ViewTickGuardTest : public ProgramTest {
 protected:
  // The report file filled here switches the report object off for the rest
  // of the process: the tests after this one get it back as it was.
  LogFileScope logFile_;

  // A tick as the view's timer sends it.
  void TimerEvent() {
    wxTimer timer(View(), CQuorin2010View::IDT_VIEW_UPDATE);
    wxTimerEvent event(timer);
    View()->GetEventHandler()->ProcessEvent(event);
  }

  // What a cycle would move on: the request sequencer and the frames waiting for it.
  static std::string CycleState() {
    const CCmdSequencer& seq = g_Measure.m_CmdSeq;
    return std::to_string(seq.IsBusy()) + "/" + std::to_string(seq.GetCurrentCmd()) + "/" +
           std::to_string(seq.GetQueuedCount()) + "/" +
           std::to_string(g_Measure.m_pChannel != nullptr ? g_Measure.m_pChannel->RxNotEmpty() : -1);
  }
};

TEST_F(ViewTickGuardTest, TickWhileATicksMessageBoxIsOpenDoesNothing) {
  PrepareUserDir(2);
  canSimModuleSetBadCheck(1u);  // the first EEPROM block fails its check: a report line inside a tick
  ASSERT_NE(Start(), nullptr);
  // With the report file full, that report line tells the user so in a box.
  const std::string report = UserFile("KELVIX.LOG");
  std::string bytes = ReadFileBytes(report);
  bytes.resize(CLogFile::kMaxFileSize, '.');
  ASSERT_TRUE(WriteFileBytes(report, bytes));

  bool inTick = false;
  std::vector<std::string> texts;
  bool openedInTick = false;
  std::string stateBefore, stateAfter;
  bool flagsLeft = false;
  auto previous = platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    texts.push_back(text);
    if (texts.size() == 1) {
      openedInTick = inTick;
      // Changes for the display, raised while the box is open.
      g_Measure.m_bStatusChanged = 1;
      g_Measure.m_bListChanged = 1;
      stateBefore = CycleState();
      TimerEvent();
      stateAfter = CycleState();
      flagsLeft = g_Measure.m_bStatusChanged != 0 && g_Measure.m_bListChanged != 0;
    }
    return IDOK;
  });
  auto tick = [&] {
    SimTick(g_Measure, [&] {
      inTick = true;
      TimerEvent();
      inTick = false;
    });
  };
  for (int i = 0; i < 600 && texts.empty() && !HasFatalFailure(); ++i) tick();
  platform::SetMessageBoxHandler(previous);

  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "Maximale Gr\xF6\xDF" "e f\xFCr Logfile erreicht. Keine Eintragungen mehr m\xF6glich!");
  EXPECT_TRUE(openedInTick);
  // The tick that came while the box was open neither cycled nor updated the display ...
  EXPECT_EQ(stateAfter, stateBefore);
  EXPECT_TRUE(flagsLeft);
  // ... while the tick that opened the box went on after it and acted on them.
  EXPECT_EQ(g_Measure.m_bStatusChanged, 0);
  EXPECT_EQ(g_Measure.m_bListChanged, 0);

  // The next tick runs as usual.
  g_Measure.m_bStatusChanged = 1;
  tick();
  EXPECT_EQ(g_Measure.m_bStatusChanged, 0);
}

}  // namespace
