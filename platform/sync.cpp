#include "platform/sync.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// What a running thread shares with its handle: either may go first.
struct ThreadState {
  int fd = -1;  // manual-reset eventfd, signalled when the function has returned
  std::atomic<bool> ended{false};
  UINT result = 0;
  std::thread thread;

  ~ThreadState() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

struct KxSyncObject {
  enum class Kind { kEvent, kThread };
  Kind kind = Kind::kEvent;
  int fd = -1;
  bool manualReset = false;
  bool ownsFd = false;
  std::shared_ptr<ThreadState> thread;
};

namespace {

void SignalFd(int fd) {
  const std::uint64_t one = 1;
  // EAGAIN means the counter is at its maximum: signalled already.
  while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

// Takes the counter if there is one; true when it was taken.
bool ConsumeFd(int fd) {
  std::uint64_t value = 0;
  for (;;) {
    if (::read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value)) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

HANDLE CreateEventA(const void* attributes, BOOL bManualReset, BOOL bInitialState, LPCSTR name) {
  if (attributes != nullptr || name != nullptr) return nullptr;
  const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) return nullptr;
  auto* h = new KxSyncObject;
  h->fd = fd;
  h->manualReset = bManualReset != FALSE;
  h->ownsFd = true;
  if (bInitialState) SignalFd(fd);
  return h;
}

BOOL SetEvent(HANDLE h) {
  if (h == nullptr || h->kind != KxSyncObject::Kind::kEvent) return FALSE;
  SignalFd(h->fd);
  return TRUE;
}

BOOL ResetEvent(HANDLE h) {
  if (h == nullptr || h->kind != KxSyncObject::Kind::kEvent) return FALSE;
  ConsumeFd(h->fd);
  return TRUE;
}

BOOL CloseHandle(HANDLE h) {
  if (h == nullptr) return FALSE;
  if (h->kind == KxSyncObject::Kind::kThread) {
    // A thread that has ended is joined; one still running is let go and
    // releases the shared state itself when it returns.
    if (h->thread->ended.load(std::memory_order_acquire)) {
      if (h->thread->thread.joinable()) h->thread->thread.join();
    } else {
      h->thread->thread.detach();
    }
  } else if (h->ownsFd) {
    ::close(h->fd);
  }
  delete h;
  return TRUE;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL bWaitAll, DWORD ms) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr || bWaitAll) return WAIT_FAILED;
  pollfd fds[MAXIMUM_WAIT_OBJECTS];
  for (DWORD i = 0; i < count; ++i) {
    if (handles[i] == nullptr || handles[i]->fd < 0) return WAIT_FAILED;
    fds[i].fd = handles[i]->fd;
    fds[i].events = POLLIN;
    fds[i].revents = 0;
  }

  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms == INFINITE ? 0 : ms);
  for (;;) {
    int timeout = -1;
    if (ms != INFINITE) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      timeout = left > 0 ? static_cast<int>(left) : 0;
    }
    const int n = ::poll(fds, count, timeout);
    if (n < 0) {
      if (errno == EINTR) continue;
      return WAIT_FAILED;
    }
    if (n == 0) return WAIT_TIMEOUT;
    for (DWORD i = 0; i < count; ++i) {
      if (fds[i].revents & (POLLNVAL | POLLERR)) return WAIT_FAILED;
    }
    for (DWORD i = 0; i < count; ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      const HANDLE h = handles[i];
      if (h->kind == KxSyncObject::Kind::kThread || h->manualReset) return WAIT_OBJECT_0 + i;
      // Another waiter may have taken an auto-reset event between poll and read.
      if (ConsumeFd(h->fd)) return WAIT_OBJECT_0 + i;
    }
    if (ms != INFINITE && Clock::now() >= deadline) return WAIT_TIMEOUT;
  }
}

DWORD WaitForSingleObject(HANDLE h, DWORD ms) { return WaitForMultipleObjects(1, &h, FALSE, ms); }

namespace platform {

HANDLE AttachEventFd(int fd, bool manualReset) {
  if (fd < 0) return nullptr;
  // A wait takes the counter only after poll saw it; reading must not block
  // when another waiter took it first.
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0) return nullptr;
  if (!(fl & O_NONBLOCK) && ::fcntl(fd, F_SETFL, fl | O_NONBLOCK) < 0) return nullptr;
  auto* h = new KxSyncObject;
  h->fd = fd;
  h->manualReset = manualReset;
  h->ownsFd = false;
  return h;
}

int HandleFd(HANDLE h) { return h == nullptr ? -1 : h->fd; }

HANDLE BeginThread(ThreadProc fn, void* arg) {
  if (fn == nullptr) return nullptr;
  auto state = std::make_shared<ThreadState>();
  state->fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (state->fd < 0) return nullptr;
  auto* h = new KxSyncObject;
  h->kind = KxSyncObject::Kind::kThread;
  h->fd = state->fd;
  h->manualReset = true;
  h->thread = state;
  try {
    // The thread keeps the state alive, so that its handle may be closed first.
    state->thread = std::thread([state, fn, arg]() {
      state->result = fn(arg);
      state->ended.store(true, std::memory_order_release);
      SignalFd(state->fd);
    });
  } catch (const std::system_error&) {
    delete h;
    return nullptr;
  }
  return h;
}

bool GetThreadResult(HANDLE h, UINT* result) {
  if (h == nullptr || h->kind != KxSyncObject::Kind::kThread) return false;
  if (!h->thread->ended.load(std::memory_order_acquire)) return false;
  if (result != nullptr) *result = h->thread->result;
  return true;
}

}  // namespace platform
