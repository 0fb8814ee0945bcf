/*
 * Simulates one CAN bus shared by a fixed table of handles, each with its own receive queue, all
 * guarded by the mutex m_mu, together with a list of bus devices (BusNode) that see the traffic. A
 * frame written on a handle is copied into the queue of every other used, bus-on handle. It is
 * logged in m_written, and then, with the lock released, notification callbacks run and each
 * device's OnFrame is called; devices answer through Send. Reads and waits block on m_cv until a
 * matching frame arrives or their deadline passes. When kLibraryThread is set, frames from devices
 * travel through m_inFlight with kCarryDelay, and notifications are counted per handle instead of
 * being called on the writer's thread. Instance creates the single bus, and Reset closes every
 * handle and installs fresh devices.
 */
#include "canlib_sim/simbus.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "can/canlib_api.h"

// What the stand-in hands a notification callback; the program does not
// look into it.
struct canNotifyData {
  void* tag;
  int eventType;
  union {
    struct {
      long id;
      unsigned long time;
    } rx;
  } info;
};

namespace cansim {

namespace {

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Four 16-bit words, the first the most significant, as one 64-bit value.
std::uint64_t Version(std::uint16_t w3, std::uint16_t w2, std::uint16_t w1, std::uint16_t w0) {
  // Example: Version(1, 2, 3, 4) is 0x0001000200030004.
  return (std::uint64_t{w3} << 48) | (std::uint64_t{w2} << 32) | (std::uint64_t{w1} << 16) | w0;
}

std::int32_t PutU32(void* buffer, std::size_t size, std::uint32_t value) {
  // The buffer must hold the full 4 bytes; a shorter one gives canERR_PARAM and nothing is
  // written.
  if (buffer == nullptr || size < sizeof value) return canERR_PARAM;
  std::memcpy(buffer, &value, sizeof value);
  return canOK;
}

std::int32_t PutU64(void* buffer, std::size_t size, std::uint64_t value) {
  if (buffer == nullptr || size < sizeof value) return canERR_PARAM;
  std::memcpy(buffer, &value, sizeof value);
  return canOK;
}

std::int32_t PutText(void* buffer, std::size_t size, const char* text) {
  if (buffer == nullptr || size == 0) return canERR_PARAM;
  // Text longer than the buffer is cut so the NUL still fits: "Virtual CAN bus" in a 4-byte buffer
  // becomes "Vir".
  const std::size_t n = std::min<std::size_t>(std::strlen(text), size - 1);
  std::memcpy(buffer, text, n);
  static_cast<char*>(buffer)[n] = '\0';
  return canOK;
}

// The only event type this bus puts into notifications.
constexpr int kEventRx = 32000;

// A negative wantId matches every frame, which is how the plain reads take the oldest frame.
bool Matches(const Frame& f, long wantId) { return wantId < 0 || f.id == wantId; }

// Set once the bus is being destroyed, so code still running during static destruction can check
// Bus::Gone.
std::atomic<bool> g_gone{false};

}  // namespace

bool Bus::Gone() { return g_gone.load(std::memory_order_acquire); }

Bus& Bus::Instance() {
  static Bus bus;
  static std::once_flag installed;
  // The devices are installed once, after the bus object is fully constructed, because
  // InstallNodes receives the bus itself.
  std::call_once(installed, [] { InstallNodes(bus); });
  return bus;
}

Bus::Bus() : m_loadMs(SteadyMs()), m_startMs(m_loadMs) {}

Bus::~Bus() {
  // Set before teardown begins, so Gone already reports true while the carrier stops and the
  // handles close.
  g_gone.store(true, std::memory_order_release);
  StopCarrier();
  for (Handle& h : m_handles) {
    if (h.used) CloseHandleLocked(h);
  }
}

void Bus::AddNode(std::shared_ptr<BusNode> node) {
  if (!node) return;
  std::lock_guard<std::mutex> lock(m_mu);
  m_nodes.push_back(std::move(node));
}

void Bus::RemoveNodes() {
  std::vector<std::shared_ptr<BusNode>> gone;
  {
    std::lock_guard<std::mutex> lock(m_mu);
    // Swapping under the lock leaves the list empty for new frames; the old devices are destroyed
    // when gone goes out of scope.
    gone.swap(m_nodes);
  }
  // Destroyed here, outside the lock: a device may still be sending.
}

unsigned long Bus::NowMs() const { return static_cast<unsigned long>(SteadyMs() - m_startMs.load()); }

// Moves the start point so NowMs reads ms now: SetNowMs(5000) sets the start to 5000 ms before the
// present, and NowMs then counts on from 5000.
void Bus::SetNowMs(unsigned long ms) { m_startMs.store(SteadyMs() - static_cast<std::int64_t>(ms)); }

void Bus::Reset() {
  // The carrier and the devices are stopped before the handles are cleared, so no frame arrives in
  // a handle during the reset.
  StopCarrier();
  RemoveNodes();
  {
    std::lock_guard<std::mutex> lock(m_mu);
    for (Handle& h : m_handles) {
      if (h.used) CloseHandleLocked(h);
    }
    m_channelCount = 2;
    m_hwType = canHWTYPE_VIRTUAL;
    // The bus clock counts from library load again, which undoes any SetNowMs.
    m_startMs.store(m_loadMs);
    m_written.clear();
  }
  // Readers blocked on a now-closed handle wake up and get canERR_INVHANDLE.
  m_cv.notify_all();
  InstallNodes(*this);
}

void Bus::SetChannelCount(std::int32_t count) {
  std::lock_guard<std::mutex> lock(m_mu);
  m_channelCount = count;
}

void Bus::SetHardwareType(std::uint32_t hwType) {
  std::lock_guard<std::mutex> lock(m_mu);
  m_hwType = hwType;
}

std::int32_t Bus::ChannelCount() {
  std::lock_guard<std::mutex> lock(m_mu);
  return m_channelCount;
}

std::int32_t Bus::ChannelData(std::int32_t channel, std::int32_t item, void* buffer, std::size_t size) {
  std::uint32_t hwType;
  {
    std::lock_guard<std::mutex> lock(m_mu);
    // Channels beyond kMaxChannels do not exist, whatever count was set; hwType is copied so the
    // buffer is filled after the lock is released.
    if (channel < 0 || channel >= std::min(m_channelCount, kMaxChannels)) return canERR_PARAM;
    hwType = m_hwType;
  }
  const auto ch = static_cast<std::uint32_t>(channel);
  switch (item) {
    case canCHANNELDATA_CHANNEL_CAP: return PutU32(buffer, size, 0x0000003Fu);
    case canCHANNELDATA_TRANS_CAP: return PutU32(buffer, size, 0);
    case canCHANNELDATA_CARD_TYPE: return PutU32(buffer, size, hwType);
    case canCHANNELDATA_CARD_NUMBER: return PutU32(buffer, size, 0);
    case canCHANNELDATA_CHAN_NO_ON_CARD: return PutU32(buffer, size, ch);
    case canCHANNELDATA_CARD_SERIAL_NO: return PutU64(buffer, size, 10001);
    case canCHANNELDATA_TRANS_SERIAL_NO: return PutU32(buffer, size, 0);
    case canCHANNELDATA_TRANS_TYPE: return PutU32(buffer, size, 14);
    case canCHANNELDATA_CARD_FIRMWARE_REV: return PutU64(buffer, size, Version(1, 2, 3, 4));
    case canCHANNELDATA_CARD_HARDWARE_REV: return PutU64(buffer, size, Version(0, 0, 1, 0));
    case canCHANNELDATA_DLL_FILE_VERSION:
    case canCHANNELDATA_DRIVER_FILE_VERSION: return PutU64(buffer, size, Version(5, 1, 0, 0));
    case canCHANNELDATA_DLL_PRODUCT_VERSION:
    case canCHANNELDATA_DRIVER_PRODUCT_VERSION: return PutU64(buffer, size, Version(5, 1, 0, 0));
    case canCHANNELDATA_MFGNAME_ASCII: return PutText(buffer, size, "KELVIX");
    case canCHANNELDATA_DEVDESCR_ASCII: return PutText(buffer, size, "Virtual CAN bus");
    default: return canERR_PARAM;
  }
}

Bus::Handle* Bus::Find(std::int32_t hnd) {
  // A free slot is refused like an out-of-range number, so a closed handle cannot be used again
  // until Open reuses its slot.
  if (hnd < 0 || hnd >= kMaxHandles || !m_handles[hnd].used) return nullptr;
  return &m_handles[hnd];
}

// Resetting to a value-initialized Handle drops the queue, the notification and the settings
// together and marks the slot free.
void Bus::CloseHandleLocked(Handle& h) { h = Handle{}; }

std::int32_t Bus::CheckHandle(std::int32_t hnd) {
  std::lock_guard<std::mutex> lock(m_mu);
  return Find(hnd) ? canOK : canERR_INVHANDLE;
}

std::int32_t Bus::Open(std::int32_t channel, std::int32_t flags) {
  std::lock_guard<std::mutex> lock(m_mu);
  if (channel < 0 || channel >= std::min(m_channelCount, kMaxChannels)) return canERR_NOTFOUND;
  // Exclusivity applies only when kLibraryThread is set: an exclusive open is refused if the
  // channel has any handle, and any open is refused if the channel has an exclusive one.
  const bool exclusive = kLibraryThread && (flags & canOPEN_EXCLUSIVE) != 0;
  if (kLibraryThread) {
    for (const Handle& h : m_handles) {
      if (h.used && h.channel == channel && (exclusive || h.exclusive)) return canERR_NOCHANNELS;
    }
  }
  // The lowest free slot becomes the handle: with slots 0 and 2 in use, the next Open returns 1.
  for (int i = 0; i < kMaxHandles; ++i) {
    if (!m_handles[i].used) {
      m_handles[i] = Handle{};
      m_handles[i].used = true;
      m_handles[i].channel = channel;
      m_handles[i].exclusive = exclusive;
      return i;
    }
  }
  return canERR_NOHANDLES;
}

std::int32_t Bus::Close(std::int32_t hnd) {
  {
    std::unique_lock<std::mutex> lock(m_mu);
    Handle* h = Find(hnd);
    if (!h) return canERR_INVHANDLE;
    CloseHandleLocked(*h);
    WaitCallsLocked(lock);
  }
  // Wakes readers blocked on this handle so they return canERR_INVHANDLE instead of waiting for
  // their deadline.
  m_cv.notify_all();
  return canOK;
}

std::int32_t Bus::SetBusParams(std::int32_t hnd, long freq, const std::uint32_t params[5]) {
  std::lock_guard<std::mutex> lock(m_mu);
  Handle* h = Find(hnd);
  if (!h) return canERR_INVHANDLE;
  // canBITRATE_10K is -9, so preset codes -1 to -9 and rates from 1 to 1000000 Hz pass. For
  // example, -2 is accepted, while -10 and 0 are rejected.
  if (freq < canBITRATE_10K || freq == 0 || freq > 1000000) return canERR_PARAM;
  h->freq = freq;
  std::copy(params, params + 5, h->params);
  return canOK;
}

std::int32_t Bus::GetBusParams(std::int32_t hnd, long* freq, std::uint32_t params[5]) {
  std::lock_guard<std::mutex> lock(m_mu);
  Handle* h = Find(hnd);
  if (!h) return canERR_INVHANDLE;
  // freq may be null, but params is always written.
  if (freq) *freq = h->freq;
  std::copy(h->params, h->params + 5, params);
  return canOK;
}

std::int32_t Bus::SetDriver(std::int32_t hnd, std::uint32_t mode) {
  std::lock_guard<std::mutex> lock(m_mu);
  Handle* h = Find(hnd);
  if (!h) return canERR_INVHANDLE;
  if (mode != canDRIVER_OFF && mode != canDRIVER_SILENT && mode != canDRIVER_NORMAL &&
      mode != canDRIVER_SELFRECEPTION)
    return canERR_PARAM;
  h->driver = mode;
  return canOK;
}

std::int32_t Bus::GetDriver(std::int32_t hnd, std::uint32_t* mode) {
  std::lock_guard<std::mutex> lock(m_mu);
  Handle* h = Find(hnd);
  if (!h) return canERR_INVHANDLE;
  if (!mode) return canERR_PARAM;
  *mode = h->driver;
  return canOK;
}

std::int32_t Bus::BusOn(std::int32_t hnd) {
  std::lock_guard<std::mutex> lock(m_mu);
  Handle* h = Find(hnd);
  if (!h) return canERR_INVHANDLE;
  h->busOn = true;
  return canOK;
}

std::int32_t Bus::BusOff(std::int32_t hnd) {
  std::lock_guard<std::mutex> lock(m_mu);
  Handle* h = Find(hnd);
  if (!h) return canERR_INVHANDLE;
  h->busOn = false;
  return canOK;
}

int Bus::Deliver(const Frame& frame, const Handle* fromHandle, Due* due) {
  Frame f = frame;
  // The bus clock stamps the frame once, so every receiver sees the same time.
  f.time = NowMs();
  due->frame = f;
  due->count = 0;
  int receivers = 0;
  for (Handle& h : m_handles) {
    // The writing handle is skipped, and handles that are bus-off receive nothing.
    if (!h.used || !h.busOn || &h == fromHandle) continue;
    // A full queue drops the frame for that handle only and sets the overrun flag that Status
    // reports; the frame is not counted as received.
    if (h.rx.size() >= kRxQueueLimit) {
      h.overrun = true;
      continue;
    }
    if (h.notify != nullptr && (h.notifyFlags & canNOTIFY_RX) != 0) {
      if (kLibraryThread) {
        ++h.owed;
        h.last = f;
        WakeCarrierLocked();
      } else if (h.rx.empty()) {
        due->calls[due->count++] = {h.notify, h.notifyTag};
      }
    }
    h.rx.push_back(f);
    ++receivers;
  }
  // Only blocked Read or WaitRx calls need the wake-up, so it is skipped when none are waiting.
  if (m_waiters > 0) m_cv.notify_all();
  return receivers;
}

void Bus::CallOne(void (*callback)(canNotifyData*), void* tag, const Frame& frame) {
  // data lives on this stack frame, so the pointer the callback gets is valid only during the
  // call.
  canNotifyData data{};
  data.tag = tag;
  data.eventType = kEventRx;
  data.info.rx.id = frame.id;
  data.info.rx.time = frame.time;
  callback(&data);
}

void Bus::Call(const Due& due) {
  for (int i = 0; i < due.count; ++i) CallOne(due.calls[i].callback, due.calls[i].tag, due.frame);
}

void Bus::Notify(const Frame& frame, const BusNode* from) {
  std::vector<std::shared_ptr<BusNode>> nodes;
  {
    std::lock_guard<std::mutex> lock(m_mu);
    // The device list is copied so OnFrame runs without m_mu held; a device that sends in reply
    // re-enters Send, and Send takes that lock.
    nodes = m_nodes;
  }
  for (const auto& node : nodes) {
    if (node.get() != from) node->OnFrame(frame);
  }
}

int Bus::Send(const Frame& frame, const BusNode* from) {
  int receivers;
  Due due;
  if (kLibraryThread && from != nullptr) {
    std::lock_guard<std::mutex> lock(m_mu);
    // Frames keep their order on the bus.
    auto arrival = std::chrono::steady_clock::now() + kCarryDelay;
    // A frame never arrives before the one queued ahead of it, even if its own delay ends sooner.
    if (!m_inFlight.empty()) arrival = std::max(arrival, m_inFlight.back().due);
    m_inFlight.push_back(InFlight{arrival, frame, from});
    WakeCarrierLocked();
    // Returns the number of bus-on handles at send time, not real receivers, because delivery
    // happens later.
    return static_cast<int>(std::count_if(std::begin(m_handles), std::end(m_handles),
                                          [](const Handle& h) { return h.used && h.busOn; }));
  }
  {
    std::lock_guard<std::mutex> lock(m_mu);
    receivers = Deliver(frame, nullptr, &due);
  }
  // Callbacks and devices run after the lock is released, so they can call back into the bus
  // without deadlocking on m_mu.
  Call(due);
  // Passing from keeps a device from seeing its own frame.
  Notify(frame, from);
  return receivers;
}

std::int32_t Bus::Write(std::int32_t hnd, const Frame& frame) {
  bool hasNodes;
  Due due;
  {
    std::lock_guard<std::mutex> lock(m_mu);
    Handle* h = Find(hnd);
    if (!h) return canERR_INVHANDLE;
    if (!h->busOn) return canERR_HARDWARE;
    if (frame.dlc > 8) return canERR_PARAM;
    Deliver(frame, h, &due);
    // The log keeps the newest kWrittenLimit frames by dropping the oldest.
    if (m_written.size() >= kWrittenLimit) m_written.pop_front();
    m_written.push_back(frame);
    m_written.back().time = NowMs();
    // Recorded under the lock so the device list is copied only when devices exist.
    hasNodes = !m_nodes.empty();
  }
  Call(due);
  // A null sender lets every device see the handle's frame.
  if (hasNodes) Notify(frame, nullptr);
  return canOK;
}

std::int32_t Bus::Read(std::int32_t hnd, Frame* out, long wantId, bool skip, std::uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(m_mu);
  // The deadline is fixed once, so wake-ups that find no match do not extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The handle is looked up again after every wait, since it may have been closed meanwhile.
    Handle* h = Find(hnd);
    if (!h) return canERR_INVHANDLE;
    auto it = std::find_if(h->rx.begin(), h->rx.end(), [&](const Frame& f) { return Matches(f, wantId); });
    if (it != h->rx.end()) {
      if (out) *out = *it;
      if (skip) {
        // With queue ids [5, 7, 9], taking 7 with skip leaves [9]; without skip it leaves [5, 9].
        h->rx.erase(h->rx.begin(), it + 1);
      } else {
        h->rx.erase(it);
      }
      return canOK;
    }
    if (skip) h->rx.clear();
    // A timeout of 0 makes this a poll that returns canERR_NOMSG at once.
    if (timeoutMs == 0 || std::chrono::steady_clock::now() >= deadline) return canERR_NOMSG;
    ++m_waiters;
    m_cv.wait_until(lock, deadline);
    --m_waiters;
  }
}

std::int32_t Bus::WaitRx(std::int32_t hnd, long wantId, std::uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(m_mu);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Handle* h = Find(hnd);
    if (!h) return canERR_INVHANDLE;
    // Only checks for a matching frame and leaves it queued; unlike Read, it reports
    // canERR_TIMEOUT.
    if (std::any_of(h->rx.begin(), h->rx.end(), [&](const Frame& f) { return Matches(f, wantId); })) return canOK;
    if (std::chrono::steady_clock::now() >= deadline) return canERR_TIMEOUT;
    ++m_waiters;
    m_cv.wait_until(lock, deadline);
    --m_waiters;
  }
}

std::int32_t Bus::Status(std::int32_t hnd, unsigned long* flags) {
  std::lock_guard<std::mutex> lock(m_mu);
  Handle* h = Find(hnd);
  if (!h) return canERR_INVHANDLE;
  if (!flags) return canERR_PARAM;
  // A bus-off handle reports canSTAT_BUS_OFF instead of canSTAT_ERROR_ACTIVE; the pending and
  // overrun bits are added on top.
  unsigned long f = h->busOn ? canSTAT_ERROR_ACTIVE : canSTAT_BUS_OFF;
  if (!h->rx.empty()) f |= canSTAT_RX_PENDING;
  if (h->overrun) f |= canSTAT_SW_OVERRUN;
  *flags = f;
  return canOK;
}

std::int32_t Bus::IoCtl(std::int32_t hnd, std::uint32_t func, void* /*buf*/, std::uint32_t /*len*/) {
  std::lock_guard<std::mutex> lock(m_mu);
  Handle* h = Find(hnd);
  if (!h) return canERR_INVHANDLE;
  switch (func) {
    case canIOCTL_FLUSH_RX_BUFFER:
      h->rx.clear();
      return canOK;
    case canIOCTL_FLUSH_TX_BUFFER:
      // Writes are delivered at once, so there is never anything to flush.
      return canOK;
    case canIOCTL_CLEAR_ERROR_COUNTERS:
      if (kLibraryThread) return canERR_PARAM;  // not on Linux
      h->overrun = false;
      return canOK;
    // Any other function, including canIOCTL_GET_EVENTHANDLE, gives canERR_PARAM.
    default:
      return canERR_PARAM;
  }
}

std::int32_t Bus::SetNotify(std::int32_t hnd, void (*callback)(canNotifyData*), std::uint32_t flags, void* tag) {
  std::unique_lock<std::mutex> lock(m_mu);
  Handle* h = Find(hnd);
  if (!h) return canERR_INVHANDLE;
  h->notify = callback;
  // A null callback also clears the flags, so Deliver no longer counts or queues calls for this
  // handle.
  h->notifyFlags = callback != nullptr ? flags : 0;
  h->notifyTag = tag;
  h->owed = 0;
  // With the library thread, turning notification on discards the frames already queued.
  if (kLibraryThread && h->notifyFlags != 0) h->rx.clear();
  WaitCallsLocked(lock);
  return canOK;
}

std::int32_t Bus::TakeWritten(Frame* out) {
  std::lock_guard<std::mutex> lock(m_mu);
  if (m_written.empty()) return canERR_NOMSG;
  // Taking the frame is oldest first, and a null out discards it.
  if (out) *out = m_written.front();
  m_written.pop_front();
  return canOK;
}

std::int32_t Bus::WrittenCount() {
  std::lock_guard<std::mutex> lock(m_mu);
  return static_cast<std::int32_t>(m_written.size());
}

std::int32_t Bus::OpenHandles() {
  std::lock_guard<std::mutex> lock(m_mu);
  return static_cast<std::int32_t>(std::count_if(std::begin(m_handles), std::end(m_handles),
                                                 [](const Handle& h) { return h.used; }));
}

std::int32_t Bus::Pending(std::int32_t hnd) {
  std::lock_guard<std::mutex> lock(m_mu);
  Handle* h = Find(hnd);
  // Returns -1 for a closed or unknown handle, so it cannot be confused with an empty queue.
  return h ? static_cast<std::int32_t>(h->rx.size()) : -1;
}

}  // namespace cansim
