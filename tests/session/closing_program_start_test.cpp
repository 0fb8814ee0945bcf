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

#include "app/closingwait.h"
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

TEST_F(ClosingProgramStart, SessionEndWhileItWaits) {
  const auto started = std::chrono::steady_clock::now();
  ProgramRun& run = Start();
  ASSERT_NE(run.WaitForWindow("^KELVIX$"), "") << Output();
  EndsWithZero();
  // It did not wait out its bound for the earlier run.
  EXPECT_LT(std::chrono::steady_clock::now() - started, kClosingProgramWait);
  // A start that did not happen writes nothing.
  EXPECT_FALSE(std::filesystem::exists(UserFile("KELVIX.LOG")));
  EXPECT_EQ(ReadFileBytes(UserFile("KELVIX.OPT")), "");
}

}  // namespace
