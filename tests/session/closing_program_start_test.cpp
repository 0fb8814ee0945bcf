// A start of the real program while an earlier run still closes its data
// files: the earlier run's window is gone, but it holds the single-instance
// lock, marked as closing (here the test holds it so). The start shows a
// note that it waits, and starts once the earlier run has ended; the end of
// the session meanwhile ends it at once.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "installed_program.h"

namespace {

class ClosingProgramStart : public InstalledProgramTest {
 protected:
  void SetUp() override {
    InstalledProgramTest::SetUp();
    if (HasFatalFailure()) return;
    earlier_ = std::make_unique<CSingleInstanceGuard>(kSingleInstanceName, ProgramLockFolder().c_str());
    ASSERT_TRUE(earlier_->HoldsLock()) << earlier_->GetLockProblem();
    earlier_->MarkClosing();
  }

  std::unique_ptr<CSingleInstanceGuard> earlier_;
};

TEST_F(ClosingProgramStart, StartsOnceTheEarlierRunHasEnded) {
  ProgramRun& run = Start();
  const std::string note = run.WaitForWindow("^KELVIX$");
  ASSERT_NE(note, "") << Output();
  earlier_.reset();
  ASSERT_NE(run.WaitForWindow("^Unbenannt - KELVIX$"), "") << Output();
  EXPECT_TRUE(WaitToSee([&] { return !OnScreen(note); })) << "the note stays";
  EndsWithZero();
  EndedBySessionEnd();
}

// The session ends while the user reads the note. The time counts from the
// signal on: the way up to the note takes seconds on a slow machine. A start
// that let the session's end pass would wait out its bound, up to 15 s after
// the signal; one that takes it ends within a few passes of its loop.
TEST_F(ClosingProgramStart, SessionEndWhileItWaits) {
  constexpr auto kPromptly = std::chrono::seconds(5);
  ProgramRun& run = Start();
  const std::string note = run.WaitForWindow("^KELVIX$");
  ASSERT_NE(note, "") << Output();
  // The wait looks at the session's end between its turns of the loop, and
  // the turn that first shows the note takes seconds on a slow machine: the
  // signal comes once the note shows its text, as the user reads it.
  ASSERT_TRUE(WaitForLook(note, [](const WindowLook& look) { return look.TextLines(2).size() == 1; }))
      << "the note shows no text";
  const auto signalled = std::chrono::steady_clock::now();
  EndsWithZero();
  const auto took = std::chrono::steady_clock::now() - signalled;
  EXPECT_LT(took, kPromptly) << "the start went on waiting for "
                             << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                             << " ms after the session's end";
  // A start that did not happen writes nothing.
  EXPECT_FALSE(std::filesystem::exists(UserFile("KELVIX.LOG")));
  EXPECT_EQ(ReadFileBytes(UserFile("KELVIX.OPT")), "");
}

}  // namespace
