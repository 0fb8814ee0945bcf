#include "app/singleinstance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

// A folder that every user may write into, with the sticky bit, as /tmp is.
std::string SharedFolder(const TempDir& dir) {
  ::chmod(dir.path().c_str(), 0711);
  const std::string shared = dir.file("shared");
  ::mkdir(shared.c_str(), 01777);
  ::chmod(shared.c_str(), 01777);
  return shared;
}

std::string StartAsOtherUser(const std::string& folder) {
  return RunInChild(
      [&] {
        CSingleInstanceGuard guard(kSingleInstanceName, folder.c_str());
        return std::string(guard.IsAnotherInstanceRunning() ? "refused" : "started");
      },
      true);
}

TEST(SingleInstance, AnotherUsersStartIsRefusedWhileTheProgramRuns) {
  TempDir dir;
  const std::string shared = SharedFolder(dir);
  {
    CSingleInstanceGuard running(kSingleInstanceName, shared.c_str());
    ASSERT_FALSE(running.IsAnotherInstanceRunning());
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
  CSingleInstanceGuard second(kSingleInstanceName, shared.c_str());
  EXPECT_TRUE(second.IsAnotherInstanceRunning());
}

}  // namespace
