// The library's entry points over the virtual bus, and the test controls:
// call journal, injected failures and hangs.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "canlib_sim/canlib_sim.h"
#include "canlib_sim/simbus.h"

namespace {

using cansim::Bus;
using cansim::Frame;

constexpr const char* kEntryNames[] = {
#define CANSIM_ENTRY_NAME(name) #name,
    KX_CANLIB_ENTRY_POINTS(CANSIM_ENTRY_NAME)
#undef CANSIM_ENTRY_NAME
};

bool IsEntryName(const char* name) {
  if (name == nullptr) return false;
  return std::any_of(std::begin(kEntryNames), std::end(kEntryNames),
                     [&](const char* n) { return std::strcmp(n, name) == 0; });
}

class Controls {
 public:
  static constexpr std::size_t kJournalLimit = 20000;

  static Controls& Instance() {
    static Controls controls;
    return controls;
  }

  // Fast path: nothing to record or inject.
  bool Active() const { return m_active.load(std::memory_order_acquire); }

  // Records the call; returns its journal position (or -1) and its generation.
  long Record(const std::string& line, unsigned long* generation) {
    std::lock_guard<std::mutex> lock(m_mu);
    *generation = m_generation;
    if (!m_journalOn || m_journal.size() >= kJournalLimit) return -1;
    m_journal.push_back(line);
    return static_cast<long>(m_journal.size()) - 1;
  }

  void Complete(long pos, unsigned long generation, std::int32_t status) {
    if (pos < 0) return;
    std::lock_guard<std::mutex> lock(m_mu);
    if (generation != m_generation || static_cast<std::size_t>(pos) >= m_journal.size()) return;
    m_journal[static_cast<std::size_t>(pos)] += "=" + std::to_string(status);
  }

  // Blocks while the entry is set to hang.
  void HangPoint(const char* name) {
    std::unique_lock<std::mutex> lock(m_mu);
    if (m_hangs.count(name) == 0) return;
    const unsigned long generation = m_generation;
    ++m_hung;
    m_cv.wait(lock, [&] { return m_generation != generation || m_hangs.count(name) == 0; });
    --m_hung;
  }

  bool Fault(const char* name, std::int32_t* status) {
    std::lock_guard<std::mutex> lock(m_mu);
    auto it = m_faults.find(name);
    if (it == m_faults.end()) return false;
    FaultPlan& f = it->second;
    if (f.skip > 0) {
      --f.skip;
      return false;
    }
    *status = f.status;
    if (f.count > 0 && --f.count == 0) m_faults.erase(it);
    UpdateActive();
    return true;
  }

  void Reset() {
    {
      std::lock_guard<std::mutex> lock(m_mu);
      ++m_generation;
      m_journal.clear();
      m_journalOn = true;
      m_faults.clear();
      m_hangs.clear();
      UpdateActive();
    }
    m_cv.notify_all();
  }

  void SetJournal(bool on) {
    std::lock_guard<std::mutex> lock(m_mu);
    m_journalOn = on;
    UpdateActive();
  }

  void ClearJournal() {
    std::lock_guard<std::mutex> lock(m_mu);
    ++m_generation;
    m_journal.clear();
  }

  std::int32_t JournalCount() {
    std::lock_guard<std::mutex> lock(m_mu);
    return static_cast<std::int32_t>(m_journal.size());
  }

  std::int32_t JournalLine(std::int32_t i, char* buf, std::uint32_t size) {
    std::lock_guard<std::mutex> lock(m_mu);
    if (i < 0 || static_cast<std::size_t>(i) >= m_journal.size()) return -1;
    const std::string& line = m_journal[static_cast<std::size_t>(i)];
    if (buf != nullptr && size > 0) {
      const std::size_t n = std::min<std::size_t>(line.size(), size - 1);
      std::memcpy(buf, line.data(), n);
      buf[n] = '\0';
    }
    return static_cast<std::int32_t>(line.size());
  }

  void SetFault(const char* name, std::int32_t status, std::int32_t skip, std::int32_t count) {
    std::lock_guard<std::mutex> lock(m_mu);
    if (count == 0) {
      m_faults.erase(name);
    } else {
      m_faults[name] = FaultPlan{status, std::max(skip, 0), count};
    }
    UpdateActive();
  }

  void SetHang(const char* name, bool on) {
    {
      std::lock_guard<std::mutex> lock(m_mu);
      if (on) {
        m_hangs[name] = true;
      } else {
        m_hangs.erase(name);
      }
      UpdateActive();
    }
    m_cv.notify_all();
  }

  std::int32_t Hung() {
    std::lock_guard<std::mutex> lock(m_mu);
    return m_hung;
  }

 private:
  struct FaultPlan {
    std::int32_t status;
    std::int32_t skip;
    std::int32_t count;  // -1 for ever
  };

  void UpdateActive() {
    m_active.store(m_journalOn || !m_faults.empty() || !m_hangs.empty(), std::memory_order_release);
  }

  std::mutex m_mu;
  std::condition_variable m_cv;
  std::atomic<bool> m_active{true};
  bool m_journalOn = true;
  unsigned long m_generation = 0;
  std::vector<std::string> m_journal;
  std::map<std::string, FaultPlan> m_faults;
  std::map<std::string, bool> m_hangs;
  std::int32_t m_hung = 0;
};

// One entry-point call: journal line, hang point, injected failure.
class Call {
 public:
  Call(const char* name, const char* fmt, ...) __attribute__((format(printf, 3, 4))) {
    if (Bus::Gone()) {
      m_injected = true;
      m_status = canERR_NOTINITIALIZED;
      return;
    }
    Controls& c = Controls::Instance();
    if (!c.Active()) return;
    char args[160];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(args, sizeof args, fmt, ap);
    va_end(ap);
    m_pos = c.Record(std::string(name) + "(" + args + ")", &m_generation);
    c.HangPoint(name);
    m_injected = c.Fault(name, &m_status);
  }

  bool Injected() const { return m_injected; }
  std::int32_t Done() { return Done(m_status); }
  std::int32_t Done(std::int32_t status) {
    if (m_pos >= 0) Controls::Instance().Complete(m_pos, m_generation, status);
    return status;
  }

 private:
  long m_pos = -1;
  unsigned long m_generation = 0;
  bool m_injected = false;
  std::int32_t m_status = canOK;
};

Frame MakeFrame(std::int32_t id, const void* msg, std::uint32_t dlc, std::uint32_t flag) {
  Frame f;
  f.id = id;
  if (msg != nullptr) std::memcpy(f.data, msg, std::min<std::uint32_t>(dlc, 8));
  f.dlc = dlc;
  f.flags = flag;
  return f;
}

void CopyOut(const Frame& f, std::int32_t* id, void* msg, std::uint32_t* dlc, std::uint32_t* flag,
             std::uint32_t* time) {
  if (id) *id = f.id;
  if (msg) std::memcpy(msg, f.data, std::min<std::uint32_t>(f.dlc, 8));
  if (dlc) *dlc = f.dlc;
  if (flag) *flag = f.flags;
  if (time) *time = f.time;
}

std::int32_t WriteFrame(std::int32_t hnd, std::int32_t id, const void* msg, std::uint32_t dlc, std::uint32_t flag) {
  if (msg == nullptr && dlc > 0) return canERR_PARAM;
  return Bus::Instance().Write(hnd, MakeFrame(id, msg, dlc, flag));
}

std::int32_t ReadFrame(std::int32_t hnd, std::int32_t wantId, bool skip, std::uint32_t timeoutMs, std::int32_t* id,
                       void* msg, std::uint32_t* dlc, std::uint32_t* flag, std::uint32_t* time) {
  Frame f;
  const std::int32_t st = Bus::Instance().Read(hnd, &f, wantId, skip, timeoutMs);
  if (st == canOK) CopyOut(f, id, msg, dlc, flag, time);
  return st;
}

struct BaudEntry {
  std::int32_t code;
  std::int32_t freq;
  std::uint32_t tseg1, tseg2, sjw, noSamp;
};
constexpr BaudEntry kBauds[] = {
    {canBITRATE_1M, 1000000, 4, 3, 1, 1},  {canBITRATE_500K, 500000, 4, 3, 1, 1},
    {canBITRATE_250K, 250000, 4, 3, 1, 1}, {canBITRATE_125K, 125000, 10, 5, 1, 1},
    {canBITRATE_100K, 100000, 10, 5, 1, 1}, {canBITRATE_62K, 62500, 10, 5, 1, 1},
    {canBITRATE_50K, 50000, 10, 5, 1, 1},  {canBITRATE_83K, 83333, 5, 2, 2, 1},
    {canBITRATE_10K, 10000, 11, 4, 1, 1},
};

}  // namespace

// ---------------------------------------------------------------- entry points

CANLIB_API std::int32_t canInitializeLibrary(void) {
  Call c("canInitializeLibrary", "%s", "");
  return c.Injected() ? c.Done() : c.Done(canOK);
}

CANLIB_API std::int32_t canClose(std::int32_t hnd) {
  Call c("canClose", "%d", hnd);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().Close(hnd));
}

CANLIB_API std::int32_t canGetVersion(void) {
  Call c("canGetVersion", "%s", "");
  return c.Injected() ? c.Done() : c.Done(0x0501);
}

CANLIB_API std::int32_t canBusOn(std::int32_t hnd) {
  Call c("canBusOn", "%d", hnd);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().BusOn(hnd));
}

CANLIB_API std::int32_t canBusOff(std::int32_t hnd) {
  Call c("canBusOff", "%d", hnd);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().BusOff(hnd));
}

CANLIB_API std::int32_t canSetBusParams(std::int32_t hnd, std::int32_t freq, std::uint32_t tseg1, std::uint32_t tseg2,
                                        std::uint32_t sjw, std::uint32_t noSamp, std::uint32_t syncMode) {
  Call c("canSetBusParams", "%d,%d,%u,%u,%u,%u,%u", hnd, freq, tseg1, tseg2, sjw, noSamp, syncMode);
  if (c.Injected()) return c.Done();
  const std::uint32_t params[5] = {tseg1, tseg2, sjw, noSamp, syncMode};
  return c.Done(Bus::Instance().SetBusParams(hnd, freq, params));
}

CANLIB_API std::int32_t canGetBusParams(std::int32_t hnd, std::int32_t* freq, std::uint32_t* tseg1,
                                        std::uint32_t* tseg2, std::uint32_t* sjw, std::uint32_t* noSamp,
                                        std::uint32_t* syncMode) {
  Call c("canGetBusParams", "%d", hnd);
  if (c.Injected()) return c.Done();
  std::uint32_t params[5];
  const std::int32_t st = Bus::Instance().GetBusParams(hnd, freq, params);
  if (st == canOK) {
    std::uint32_t* outs[5] = {tseg1, tseg2, sjw, noSamp, syncMode};
    for (int i = 0; i < 5; ++i) {
      if (outs[i]) *outs[i] = params[i];
    }
  }
  return c.Done(st);
}

CANLIB_API std::int32_t canSetBusOutputControl(std::int32_t hnd, std::uint32_t driverType) {
  Call c("canSetBusOutputControl", "%d,%u", hnd, driverType);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().SetDriver(hnd, driverType));
}

CANLIB_API std::int32_t canGetBusOutputControl(std::int32_t hnd, std::uint32_t* driverType) {
  Call c("canGetBusOutputControl", "%d", hnd);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().GetDriver(hnd, driverType));
}

CANLIB_API std::int32_t canAccept(std::int32_t hnd, std::int32_t envelope, std::uint32_t flag) {
  Call c("canAccept", "%d,%d,%u", hnd, envelope, flag);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().CheckHandle(hnd));
}

CANLIB_API std::int32_t canReadStatus(std::int32_t hnd, std::uint32_t* flags) {
  Call c("canReadStatus", "%d", hnd);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().Status(hnd, flags));
}

CANLIB_API std::int32_t canReadErrorCounters(std::int32_t hnd, std::uint32_t* txErr, std::uint32_t* rxErr,
                                             std::uint32_t* ovErr) {
  Call c("canReadErrorCounters", "%d", hnd);
  if (c.Injected()) return c.Done();
  const std::int32_t st = Bus::Instance().CheckHandle(hnd);
  if (st == canOK) {
    if (txErr) *txErr = 0;
    if (rxErr) *rxErr = 0;
    if (ovErr) *ovErr = 0;
  }
  return c.Done(st);
}

CANLIB_API std::int32_t canWrite(std::int32_t hnd, std::int32_t id, const void* msg, std::uint32_t dlc,
                                 std::uint32_t flag) {
  Call c("canWrite", "%d,%d,%u,%u", hnd, id, dlc, flag);
  return c.Injected() ? c.Done() : c.Done(WriteFrame(hnd, id, msg, dlc, flag));
}

CANLIB_API std::int32_t canWriteSync(std::int32_t hnd, std::uint32_t timeoutMs) {
  Call c("canWriteSync", "%d,%u", hnd, timeoutMs);
  // Frames leave at once: nothing is ever pending.
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().CheckHandle(hnd));
}

CANLIB_API std::int32_t canWriteWait(std::int32_t hnd, std::int32_t id, const void* msg, std::uint32_t dlc,
                                     std::uint32_t flag, std::uint32_t timeoutMs) {
  Call c("canWriteWait", "%d,%d,%u,%u,%u", hnd, id, dlc, flag, timeoutMs);
  return c.Injected() ? c.Done() : c.Done(WriteFrame(hnd, id, msg, dlc, flag));
}

CANLIB_API std::int32_t canRead(std::int32_t hnd, std::int32_t* id, void* msg, std::uint32_t* dlc,
                                std::uint32_t* flag, std::uint32_t* time) {
  Call c("canRead", "%d", hnd);
  return c.Injected() ? c.Done() : c.Done(ReadFrame(hnd, -1, false, 0, id, msg, dlc, flag, time));
}

CANLIB_API std::int32_t canReadWait(std::int32_t hnd, std::int32_t* id, void* msg, std::uint32_t* dlc,
                                    std::uint32_t* flag, std::uint32_t* time, std::uint32_t timeoutMs) {
  Call c("canReadWait", "%d,%u", hnd, timeoutMs);
  return c.Injected() ? c.Done() : c.Done(ReadFrame(hnd, -1, false, timeoutMs, id, msg, dlc, flag, time));
}

CANLIB_API std::int32_t canReadSpecific(std::int32_t hnd, std::int32_t id, void* msg, std::uint32_t* dlc,
                                        std::uint32_t* flag, std::uint32_t* time) {
  Call c("canReadSpecific", "%d,%d", hnd, id);
  if (c.Injected()) return c.Done();
  return c.Done(id < 0 ? canERR_PARAM : ReadFrame(hnd, id, false, 0, nullptr, msg, dlc, flag, time));
}

CANLIB_API std::int32_t canReadSync(std::int32_t hnd, std::uint32_t timeoutMs) {
  Call c("canReadSync", "%d,%u", hnd, timeoutMs);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().WaitRx(hnd, -1, timeoutMs));
}

CANLIB_API std::int32_t canReadSyncSpecific(std::int32_t hnd, std::int32_t id, std::uint32_t timeoutMs) {
  Call c("canReadSyncSpecific", "%d,%d,%u", hnd, id, timeoutMs);
  if (c.Injected()) return c.Done();
  return c.Done(id < 0 ? canERR_PARAM : Bus::Instance().WaitRx(hnd, id, timeoutMs));
}

CANLIB_API std::int32_t canReadSpecificSkip(std::int32_t hnd, std::int32_t id, void* msg, std::uint32_t* dlc,
                                            std::uint32_t* flag, std::uint32_t* time) {
  Call c("canReadSpecificSkip", "%d,%d", hnd, id);
  if (c.Injected()) return c.Done();
  return c.Done(id < 0 ? canERR_PARAM : ReadFrame(hnd, id, true, 0, nullptr, msg, dlc, flag, time));
}

CANLIB_API std::int32_t canSetNotify(std::int32_t hnd, void* /*window*/, std::uint32_t flags) {
  Call c("canSetNotify", "%d,%u", hnd, flags);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().CheckHandle(hnd));
}

CANLIB_API std::int32_t canTranslateBaud(std::int32_t* freq, std::uint32_t* tseg1, std::uint32_t* tseg2,
                                         std::uint32_t* sjw, std::uint32_t* noSamp, std::uint32_t* syncMode) {
  Call c("canTranslateBaud", "%d", freq ? *freq : 0);
  if (c.Injected()) return c.Done();
  if (freq == nullptr) return c.Done(canERR_PARAM);
  for (const BaudEntry& b : kBauds) {
    if (b.code != *freq) continue;
    *freq = b.freq;
    if (tseg1) *tseg1 = b.tseg1;
    if (tseg2) *tseg2 = b.tseg2;
    if (sjw) *sjw = b.sjw;
    if (noSamp) *noSamp = b.noSamp;
    if (syncMode) *syncMode = 0;
    return c.Done(canOK);
  }
  return c.Done(canERR_PARAM);
}

CANLIB_API std::int32_t canGetErrorText(std::int32_t err, char* buf, std::uint32_t bufSize) {
  Call c("canGetErrorText", "%d,%u", err, bufSize);
  if (c.Injected()) return c.Done();
  if (buf == nullptr || bufSize == 0) return c.Done(canERR_PARAM);
  const char* text = "Unknown error";
  switch (err) {
    case canOK: text = "No error"; break;
    case canERR_PARAM: text = "Error in parameter"; break;
    case canERR_NOMSG: text = "No messages available"; break;
    case canERR_NOTFOUND: text = "Specified device not found"; break;
    case canERR_TIMEOUT: text = "Timeout occurred"; break;
    case canERR_NOHANDLES: text = "No handles available"; break;
    case canERR_INVHANDLE: text = "Handle is invalid"; break;
    case canERR_HARDWARE: text = "Channel is off bus"; break;
    default: break;
  }
  std::snprintf(buf, bufSize, "%s", text);
  return c.Done(canOK);
}

CANLIB_API std::int32_t canIoCtl(std::int32_t hnd, std::uint32_t func, void* buf, std::uint32_t bufLen) {
  Call c("canIoCtl", "%d,%u,%u", hnd, func, bufLen);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().IoCtl(hnd, func, buf, bufLen));
}

CANLIB_API std::int32_t canReadTimer(std::int32_t hnd, std::uint32_t* timeMs) {
  Call c("canReadTimer", "%d", hnd);
  if (c.Injected()) return c.Done();
  const std::int32_t st = Bus::Instance().CheckHandle(hnd);
  if (st == canOK && timeMs) *timeMs = Bus::Instance().NowMs();
  return c.Done(st);
}

CANLIB_API std::int32_t canOpenChannel(std::int32_t channel, std::int32_t flags) {
  Call c("canOpenChannel", "%d,%d", channel, flags);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().Open(channel, flags));
}

CANLIB_API std::int32_t canGetNumberOfChannels(std::int32_t* channelCount) {
  Call c("canGetNumberOfChannels", "%s", "");
  if (c.Injected()) return c.Done();
  if (channelCount == nullptr) return c.Done(canERR_PARAM);
  *channelCount = Bus::Instance().ChannelCount();
  return c.Done(canOK);
}

CANLIB_API std::int32_t canGetChannelData(std::int32_t channel, std::int32_t item, void* buffer,
                                          std::uint32_t bufSize) {
  Call c("canGetChannelData", "%d,%d,%u", channel, item, bufSize);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().ChannelData(channel, item, buffer, bufSize));
}

CANLIB_API std::int32_t canWaitForEvent(std::int32_t hnd, std::uint32_t timeoutMs) {
  Call c("canWaitForEvent", "%d,%u", hnd, timeoutMs);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().WaitRx(hnd, -1, timeoutMs));
}

// ---------------------------------------------------------------- test controls

CANLIB_API void canSimReset(void) {
  Controls::Instance().Reset();
  Bus::Instance().Reset();
}

CANLIB_API void canSimSetChannelCount(std::int32_t count) { Bus::Instance().SetChannelCount(count); }
CANLIB_API void canSimSetHardwareType(std::uint32_t hwType) { Bus::Instance().SetHardwareType(hwType); }

CANLIB_API void canSimSetJournal(std::int32_t on) { Controls::Instance().SetJournal(on != 0); }
CANLIB_API void canSimClearJournal(void) { Controls::Instance().ClearJournal(); }
CANLIB_API std::int32_t canSimJournalCount(void) { return Controls::Instance().JournalCount(); }
CANLIB_API std::int32_t canSimJournalLine(std::int32_t i, char* buf, std::uint32_t bufSize) {
  return Controls::Instance().JournalLine(i, buf, bufSize);
}

CANLIB_API std::int32_t canSimFail(const char* entry, std::int32_t status, std::int32_t skip, std::int32_t count) {
  if (!IsEntryName(entry)) return canERR_PARAM;
  Controls::Instance().SetFault(entry, status, skip, count);
  return canOK;
}

CANLIB_API std::int32_t canSimHang(const char* entry, std::int32_t on) {
  if (!IsEntryName(entry)) return canERR_PARAM;
  Controls::Instance().SetHang(entry, on != 0);
  return canOK;
}

CANLIB_API std::int32_t canSimHungCalls(void) { return Controls::Instance().Hung(); }

CANLIB_API void canSimSetBrokenEvent(std::int32_t on) { Bus::Instance().SetBrokenEvent(on != 0); }

CANLIB_API std::int32_t canSimInject(std::int32_t id, const void* data, std::uint32_t dlc, std::uint32_t flags) {
  if (dlc > 8 || (data == nullptr && dlc > 0)) return canERR_PARAM;
  return Bus::Instance().Send(MakeFrame(id, data, dlc, flags), nullptr);
}

namespace {

class EchoNode : public cansim::BusNode {
 public:
  EchoNode(std::int32_t fromId, std::int32_t toId) : m_from(fromId), m_to(toId) {}
  void OnFrame(const Frame& frame) override {
    if (frame.id != m_from) return;
    Frame answer = frame;
    answer.id = m_to;
    Bus::Instance().Send(answer, this);
  }

 private:
  std::int32_t m_from;
  std::int32_t m_to;
};

}  // namespace

CANLIB_API void canSimAddEchoNode(std::int32_t fromId, std::int32_t toId) {
  Bus::Instance().AddNode(std::make_shared<EchoNode>(fromId, toId));
}

CANLIB_API std::int32_t canSimTakeWritten(std::int32_t* id, void* data, std::uint32_t* dlc, std::uint32_t* flags) {
  Frame f;
  const std::int32_t st = Bus::Instance().TakeWritten(&f);
  if (st == canOK) CopyOut(f, id, data, dlc, flags, nullptr);
  return st;
}

CANLIB_API std::int32_t canSimWrittenCount(void) { return Bus::Instance().WrittenCount(); }
CANLIB_API std::int32_t canSimOpenHandles(void) { return Bus::Instance().OpenHandles(); }
CANLIB_API std::int32_t canSimPending(std::int32_t hnd) { return Bus::Instance().Pending(hnd); }
