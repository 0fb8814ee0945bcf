// Events, waits, threads and library loading of the platform layer.
#include "platform/sync.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "platform/dynlib.h"

namespace {

struct Events {
  HANDLE h[3];
  Events(BOOL manual0, BOOL manual1, BOOL manual2) {
    h[0] = CreateEventA(nullptr, manual0, FALSE, nullptr);
    h[1] = CreateEventA(nullptr, manual1, FALSE, nullptr);
    h[2] = CreateEventA(nullptr, manual2, FALSE, nullptr);
  }
  ~Events() {
    for (HANDLE e : h) CloseHandle(e);
  }
};

TEST(SyncTest, WaitServesLowestSignalledAndLeavesTheOthers) {
  Events ev(FALSE, FALSE, FALSE);
  EXPECT_EQ(WaitForMultipleObjects(3, ev.h, FALSE, 0), WAIT_TIMEOUT);
  SetEvent(ev.h[2]);
  SetEvent(ev.h[1]);
  SetEvent(ev.h[1]);  // an event is signalled or not; twice is once
  EXPECT_EQ(WaitForMultipleObjects(3, ev.h, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, ev.h, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, ev.h, FALSE, 0), WAIT_TIMEOUT);
}

TEST(SyncTest, ManualResetStaysSignalledUntilReset) {
  Events ev(TRUE, FALSE, FALSE);
  SetEvent(ev.h[0]);
  EXPECT_EQ(WaitForSingleObject(ev.h[0], 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(ev.h[0], 0), WAIT_OBJECT_0);
  ResetEvent(ev.h[0]);
  EXPECT_EQ(WaitForSingleObject(ev.h[0], 0), WAIT_TIMEOUT);

  HANDLE initial = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(initial, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(initial, 0), WAIT_TIMEOUT);
  CloseHandle(initial);
}

TEST(SyncTest, BadArgumentsAndBrokenDescriptorsFail) {
  Events ev(FALSE, FALSE, FALSE);
  HANDLE withNull[2] = {ev.h[0], nullptr};
  EXPECT_EQ(WaitForMultipleObjects(2, withNull, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForMultipleObjects(0, ev.h, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForMultipleObjects(3, ev.h, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, "named"), nullptr);

  // The write end of a pipe without reader never becomes readable: a failed wait, not a hang.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  HANDLE broken = platform::AttachEventFd(fds[1], false);
  ASSERT_NE(broken, nullptr);
  HANDLE set[2] = {ev.h[0], broken};
  EXPECT_EQ(WaitForMultipleObjects(2, set, FALSE, 1000), WAIT_FAILED);
  CloseHandle(broken);
  EXPECT_NE(::fcntl(fds[1], F_GETFD), -1) << "an attached descriptor stays its owner's";
  ::close(fds[1]);
  EXPECT_EQ(platform::AttachEventFd(fds[1], false), nullptr);
}

TEST(SyncTest, AttachedEventFdIsConsumedWhenAutoReset) {
  const int fd = ::eventfd(0, EFD_CLOEXEC);
  HANDLE h = platform::AttachEventFd(fd, false);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(platform::HandleFd(h), fd);
  const std::uint64_t one = 1;
  ASSERT_EQ(::write(fd, &one, sizeof one), 8);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
  CloseHandle(h);
  ::close(fd);
}

TEST(SyncTest, OtherThreadWakesWaiterAndThreadHandleSignalsItsEnd) {
  HANDLE go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  struct Ctx {
    HANDLE go, done;
    std::atomic<int> woke{0};
  } ctx{go, done};
  HANDLE th = platform::BeginThread(
      [](void* p) -> UINT {
        auto* c = static_cast<Ctx*>(p);
        if (WaitForSingleObject(c->go, INFINITE) == WAIT_OBJECT_0) c->woke = 1;
        SetEvent(c->done);
        return 42;
      },
      &ctx);
  ASSERT_NE(th, nullptr);
  UINT result = 0;
  EXPECT_FALSE(platform::GetThreadResult(th, &result));
  EXPECT_EQ(WaitForSingleObject(th, 0), WAIT_TIMEOUT);
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(done, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(th, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(th, 0), WAIT_OBJECT_0) << "a thread handle stays signalled";
  EXPECT_TRUE(platform::GetThreadResult(th, &result));
  EXPECT_EQ(result, 42u);
  EXPECT_EQ(ctx.woke.load(), 1);
  EXPECT_FALSE(SetEvent(th));
  CloseHandle(th);
  CloseHandle(go);
  CloseHandle(done);
}

TEST(DynlibTest, LibraryBesideTheProgramIsFoundAndBound) {
  EXPECT_EQ(GetModuleHandleA("libkelvix_not_there.so"), nullptr);
  EXPECT_EQ(LoadLibraryA("libkelvix_not_there.so"), nullptr);

  HMODULE lib = LoadLibraryA("libkelvix_canlib_sim_missing_canReadWait.so");
  ASSERT_NE(lib, nullptr) << "found through the program's own folder";
  HMODULE mod = GetModuleHandleA("libkelvix_canlib_sim_missing_canReadWait.so");
  ASSERT_NE(mod, nullptr);
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(mod, path, sizeof path);
  ASSERT_GT(n, 0u);
  const std::string p(path, n);
  EXPECT_EQ(p.front(), '/');
  EXPECT_NE(p.find("/libkelvix_canlib_sim_missing_canReadWait.so"), std::string::npos) << p;

  char small[8];
  EXPECT_EQ(GetModuleFileNameA(mod, small, sizeof small), 7u);
  EXPECT_EQ(std::strlen(small), 7u);

  EXPECT_NE(GetProcAddress(lib, "canRead"), nullptr);
  EXPECT_EQ(GetProcAddress(lib, "canReadWait"), nullptr);
  EXPECT_TRUE(FreeLibrary(lib));
  EXPECT_EQ(GetModuleHandleA("libkelvix_canlib_sim_missing_canReadWait.so"), nullptr);
}

}  // namespace
