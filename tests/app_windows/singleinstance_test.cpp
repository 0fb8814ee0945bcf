#include "app/singleinstance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace {

// A folder that every user may write into, with the sticky bit, as /tmp is.
std::string SharedFolder(const TempDir& dir) {
  ::chmod(dir.path().c_str(), 0711);
  const std::string shared = dir.file("shared");
  ::mkdir(shared.c_str(), 01777);
  ::chmod(shared.c_str(), 01777);
  return shared;
}

std::string LockPath(const std::string& folder) {
  return folder + "/" + CSingleInstanceGuard::LockFileName(kSingleInstanceName);
}

std::string StartAsOtherUser(const std::string& folder) {
  return RunInChild(
      [&] {
        CSingleInstanceGuard guard(kSingleInstanceName, folder.c_str());
        if (guard.IsAnotherInstanceRunning()) return std::string("refused");
        return guard.HoldsLock() ? std::string("started") : guard.GetLockProblem();
      },
      true);
}

std::string UserName(uid_t uid) {
  const passwd* pw = ::getpwuid(uid);
  return pw != nullptr ? pw->pw_name : std::to_string(uid);
}

std::string Refusal(const std::string& detail) {
  return "Programm Start nicht m\xF6glich - die Sperre gegen einen zweiten Start kann nicht gesetzt werden: " + detail +
         "!";
}

TEST(SingleInstance, AnotherUsersStartIsRefusedWhileTheProgramRuns) {
  TempDir dir;
  const std::string shared = SharedFolder(dir);
  {
    CSingleInstanceGuard running(kSingleInstanceName, shared.c_str());
    ASSERT_FALSE(running.IsAnotherInstanceRunning());
    ASSERT_TRUE(running.HoldsLock());
    EXPECT_EQ(StartAsOtherUser(shared), "refused");
  }
  // Ended: the lock file stays, the lock does not.
  EXPECT_EQ(StartAsOtherUser(shared), "started");
}

TEST(SingleInstance, LockFileLeftByAnotherUserDoesNotBlock) {
  TempDir dir;
  const std::string shared = SharedFolder(dir);
  ASSERT_EQ(StartAsOtherUser(shared), "started");  // leaves its lock file behind
  CSingleInstanceGuard first(kSingleInstanceName, shared.c_str());
  EXPECT_FALSE(first.IsAnotherInstanceRunning());
  EXPECT_TRUE(first.HoldsLock());
  CSingleInstanceGuard second(kSingleInstanceName, shared.c_str());
  EXPECT_TRUE(second.IsAnotherInstanceRunning());
  EXPECT_EQ(second.GetLockProblem(), "");
}

// A lock file that the other user cannot open must not let her start beside
// a running instance.
TEST(SingleInstance, UnreadableLockFileOfAnotherUserRefusesTheStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start as another user";
  TempDir dir;
  const std::string shared = SharedFolder(dir);
  const std::string lock = LockPath(shared);
  const int fd = ::open(lock.c_str(), O_RDONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);  // the running instance
  EXPECT_EQ(StartAsOtherUser(shared),
            Refusal("Sperrdatei <" + lock + "> von Benutzer <root> kann nicht ge\xF6" "ffnet werden"));
  ::close(fd);
}

// What is at the lock path is never followed nor taken for a lock file.
TEST(SingleInstance, LockPathThatIsNoFileRefusesTheStart) {
  struct Case {
    const char* what;
    int (*make)(const char* path);
    const char* detail;
  };
  const Case cases[] = {
      {"link", [](const char* p) { return ::symlink("/tmp/anywhere", p); }, "> ist ein symbolischer Link von Benutzer <"},
      {"folder", [](const char* p) { return ::mkdir(p, 0755); }, "> von Benutzer <"},
      {"pipe", [](const char* p) { return ::mkfifo(p, 0644); }, "> von Benutzer <"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string lock = LockPath(dir.path());
    ASSERT_EQ(c.make(lock.c_str()), 0);
    const std::string suffix = std::string(c.what) == "link" ? "" : " ist keine Datei";
    for (int start = 0; start < 2; ++start) {
      CSingleInstanceGuard guard(kSingleInstanceName, dir.path().c_str());
      EXPECT_FALSE(guard.IsAnotherInstanceRunning());
      EXPECT_FALSE(guard.HoldsLock());
      EXPECT_EQ(guard.GetLockProblem(),
                Refusal("Sperrdatei <" + lock + c.detail + UserName(::geteuid()) + ">" + suffix));
    }
  }
}

// A start tells a running instance from one that is closing (its window is
// gone, its data files still close), also as another user.
TEST(SingleInstance, StartSeesWhetherTheRunningInstanceIsClosing) {
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "closing" : "running");
    TempDir dir;
    const std::string shared = SharedFolder(dir);
    CSingleInstanceGuard running(kSingleInstanceName, shared.c_str());
    ASSERT_TRUE(running.HoldsLock());
    if (closing) running.MarkClosing();
    CSingleInstanceGuard second(kSingleInstanceName, shared.c_str());
    EXPECT_TRUE(second.IsAnotherInstanceRunning());
    EXPECT_EQ(second.IsAnotherInstanceClosing() != FALSE, closing);
    EXPECT_EQ(RunInChild(
                  [&] {
                    CSingleInstanceGuard guard(kSingleInstanceName, shared.c_str());
                    if (guard.IsAnotherInstanceClosing()) return std::string("closing");
                    return std::string(guard.IsAnotherInstanceRunning() ? "running" : "started");
                  },
                  true),
              closing ? "closing" : "running");
  }
}

// The wait for a closing instance, each case at the moment that the wait
// asks whether to go on: it ends with the lock once the instance has gone,
// and without it when the lock went to an instance that runs, when the
// caller stops it, or after its bound.
TEST(SingleInstance, WaitForTheClosingInstance) {
  enum class Then { kEnds, kOtherStarts, kStopped, kStaysClosing };
  const struct {
    const char* what;
    Then then;
    bool started;
    bool othersClosing;  // what the start knows of the lock's holder then
  } cases[] = {
      {"ends", Then::kEnds, true, false},
      {"another start takes the lock", Then::kOtherStarts, false, false},
      {"stopped", Then::kStopped, false, true},
      {"stays closing", Then::kStaysClosing, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    auto closing = std::make_unique<CSingleInstanceGuard>(kSingleInstanceName, dir.path().c_str());
    closing->MarkClosing();
    std::unique_ptr<CSingleInstanceGuard> other;
    CSingleInstanceGuard start(kSingleInstanceName, dir.path().c_str());
    ASSERT_TRUE(start.IsAnotherInstanceClosing());
    int asked = 0;
    const BOOL started = start.WaitForClosingInstance(c.then == Then::kStaysClosing ? std::chrono::milliseconds(0)
                                                                                    : std::chrono::milliseconds(kHangBound),
                                                      [&] {
                                                        ++asked;
                                                        if (c.then == Then::kStopped) return false;
                                                        closing.reset();
                                                        if (c.then == Then::kOtherStarts) {
                                                          other = std::make_unique<CSingleInstanceGuard>(
                                                              kSingleInstanceName, dir.path().c_str());
                                                        }
                                                        return true;
                                                      });
    EXPECT_EQ(started != FALSE, c.started);
    EXPECT_EQ(start.HoldsLock() != FALSE, c.started);
    EXPECT_EQ(start.IsAnotherInstanceRunning() != FALSE, !c.started);
    EXPECT_EQ(start.IsAnotherInstanceClosing() != FALSE, c.othersClosing);
    EXPECT_EQ(asked, c.then == Then::kStaysClosing ? 0 : 1);
  }
}

}  // namespace
