// A start while an earlier run is closing: the window of that run is gone
// at once, but it keeps the single-instance lock while it waits for its data
// files. The close marks the lock so; the start, waiting in vain, says that
// the earlier program still closes its files, not that it runs.

#include <wx/app.h>
#include <wx/window.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "app/closingwait.h"
#include "app/sessionend.h"
#include "grid/wxtext.h"
#include "measure/qorn_meas.h"
#include "platform/clock.h"
#include "program_fixture.h"

namespace {

const char kStillClosing[] =
    "Das vorige Programm schlie\xDFt noch seine Datenfiles - bitte in einigen Sekunden erneut starten !";
const char kAlreadyRunning[] = "QUORIN2010 l\xE4uft bereits !";
const char kWaitNote[] = "Das vorige Programm schlie\xDFt noch seine Datenfiles - bitte warten ...";

class ClosingStartTest : public ProgramTest {
 protected:
  // What a start of the program finds now: "closing", "running" or "free".
  std::string StartFinds() const {
    CSingleInstanceGuard start(kSingleInstanceName, dir_.path().c_str());
    if (start.IsAnotherInstanceClosing()) return "closing";
    return start.IsAnotherInstanceRunning() ? "running" : "free";
  }
};

struct CloseCase {
  const char* name;
  int answer;  // to the close rule's question; 0: the session's end closes
  bool goes;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class ClosingMarkTest : public ClosingStartTest, public ::testing::WithParamInterface<CloseCase> {};

// Each way the main window goes marks the run as closing from the moment
// its window goes; a close that the user takes back does not.
TEST_P(ClosingMarkTest, TheWindowsEndMarksTheLock) {
  const CloseCase& c = GetParam();
  PrepareUserDir(2);
  ASSERT_NE(Start(), nullptr);
  ASSERT_EQ(StartFinds(), "running");
  CSessionEnd end;
  if (c.answer != 0) {
    boxes_.Push(c.answer);
    frame_->Close(false);
  } else {
    end.Begin();
    ASSERT_TRUE(end.CloseMainWindow());
  }
  // The window is hidden, its end (the wait for the files) still to come.
  EXPECT_EQ(StartFinds(), c.goes ? "closing" : "running");
  if (c.goes) {
    wxTheApp->ProcessIdle();
    ASSERT_TRUE(MainFrameGone());
    frame_ = nullptr;
  } else {
    ASSERT_TRUE(CloseProgram(true));
  }
  EXPECT_EQ(StartFinds(), "closing");
  guard_.reset();  // the process ends
  EXPECT_EQ(StartFinds(), "free");
}

INSTANTIATE_TEST_SUITE_P(Close, ClosingMarkTest,
                         ::testing::Values(CloseCase{"UserAnswersJa", IDYES, true},
                                           CloseCase{"UserAnswersNein", IDNO, false},
                                           CloseCase{"SessionEnd", 0, true}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// The start tells which of the two holds the lock.
TEST_F(ClosingStartTest, StartRefusedWhileTheEarlierRunHoldsTheLock) {
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "closing" : "running");
    boxes_.Clear();
    CSingleInstanceGuard earlier(kSingleInstanceName, dir_.path().c_str());
    ASSERT_TRUE(earlier.HoldsLock());
    if (closing) earlier.MarkClosing();
    PrepareUserDir(2);
    EXPECT_EQ(Start(), nullptr);
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(boxes_.last().text, closing ? kStillClosing : kAlreadyRunning);
    EXPECT_TRUE(MainFrameGone());
  }
}

// The start's wait as the program runs it, on the program's clock moved by
// hand half a second a look. The earlier run waits up to MEAS_END_WAIT_MS
// for its data files, then saves its options and ends: the start waits for
// that with a note on the screen and starts at the first look after the
// earlier run has ended; an earlier run that stays closing it gives up on
// after 15 s at most.
TEST_F(ClosingStartTest, StartWaitsForTheEarlierRun) {
  constexpr std::int64_t kLookMs = 500;
  constexpr std::int64_t kLongestCloseMs = MEAS_END_WAIT_MS + 1000;
  constexpr std::int64_t kAtMostMs = 15000;
  const struct {
    const char* name;
    std::int64_t closesMs;  // how long the earlier run still closes; -1: for good
  } cases[] = {{"the earlier run ends at once", 0},
               {"the earlier run ends after its longest close", kLongestCloseMs},
               {"the earlier run stays", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool ends = c.closesMs >= 0;
    auto earlier = std::make_unique<CSingleInstanceGuard>(kSingleInstanceName, dir_.path().c_str());
    earlier->MarkClosing();
    CSingleInstanceGuard start(kSingleInstanceName, dir_.path().c_str());
    ASSERT_TRUE(start.IsAnotherInstanceClosing());
    bool noteShown = false;
    const std::int64_t begin = platform::MonotonicMs();
    const auto waited = [&] { return platform::MonotonicMs() - begin; };
    const bool started = WaitForClosingProgram(start, kClosingProgramWait, [&] {
      noteShown = noteShown || wxWindow::FindWindowByLabel(ToWx(kWaitNote)) != nullptr;
      // A wait without its bound ends here, a look after the longest it may take.
      if (waited() > kAtMostMs) return false;
      platform::AdvanceClockMs(kLookMs);
      if (ends && waited() >= c.closesMs) earlier.reset();
      return true;
    });
    EXPECT_EQ(started, ends);
    EXPECT_EQ(start.HoldsLock() != FALSE, ends);
    EXPECT_TRUE(noteShown);
    if (ends) {
      EXPECT_GE(waited(), c.closesMs);
      EXPECT_LE(waited(), c.closesMs + kLookMs) << "the start did not go on once the earlier run had ended";
    } else {
      EXPECT_GT(waited(), kLongestCloseMs) << "the start gave up before the earlier run could have ended";
      EXPECT_LE(waited(), kAtMostMs) << "the start waited longer than 15 s";
    }
    wxTheApp->ProcessIdle();
    EXPECT_EQ(wxWindow::FindWindowByLabel(ToWx(kWaitNote)), nullptr);
  }
}

}  // namespace
