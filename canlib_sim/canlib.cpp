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

Frame MakeFrame(long id, const void* msg, std::uint32_t dlc, std::uint32_t flag) {
  Frame f;
  f.id = id;
  if (msg != nullptr) std::memcpy(f.data, msg, std::min<std::uint32_t>(dlc, 8));
  f.dlc = dlc;
  f.flags = flag;
  return f;
}

void CopyOut(const Frame& f, long* id, void* msg, unsigned int* dlc, unsigned int* flag, unsigned long* time) {
  if (id) *id = f.id;
  if (msg) std::memcpy(msg, f.data, std::min<std::uint32_t>(f.dlc, 8));
  if (dlc) *dlc = f.dlc;
  if (flag) *flag = f.flags;
  if (time) *time = f.time;
}

// Time-outs beyond the bus's 32-bit milliseconds wait that long.
std::uint32_t WaitMs(unsigned long timeout) {
  return timeout > 0xFFFFFFFFul ? 0xFFFFFFFFu : static_cast<std::uint32_t>(timeout);
}

int WriteFrame(int hnd, long id, const void* msg, unsigned int dlc, unsigned int flag) {
  if (msg == nullptr && dlc > 0) return canERR_PARAM;
  return Bus::Instance().Write(hnd, MakeFrame(id, msg, dlc, flag));
}

int ReadFrame(int hnd, long wantId, bool skip, unsigned long timeout, long* id, void* msg, unsigned int* dlc,
              unsigned int* flag, unsigned long* time) {
  Frame f;
  const int st = Bus::Instance().Read(hnd, &f, wantId, skip, WaitMs(timeout));
  if (st == canOK) CopyOut(f, id, msg, dlc, flag, time);
  return st;
}

struct BaudEntry {
  long code;
  long freq;
  unsigned int tseg1, tseg2, sjw, noSamp;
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

CANLIB_API void canInitializeLibrary(void) {
  Call c("canInitializeLibrary", "%s", "");
  c.Done(canOK);
}

CANLIB_API int canClose(int hnd) {
  Call c("canClose", "%d", hnd);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().Close(hnd));
}

CANLIB_API unsigned short canGetVersion(void) {
  Call c("canGetVersion", "%s", "");
  return static_cast<unsigned short>(c.Injected() ? c.Done() : c.Done(0x0501));
}

CANLIB_API int canBusOn(int hnd) {
  Call c("canBusOn", "%d", hnd);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().BusOn(hnd));
}

CANLIB_API int canBusOff(int hnd) {
  Call c("canBusOff", "%d", hnd);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().BusOff(hnd));
}

CANLIB_API int canSetBusParams(int hnd, long freq, unsigned int tseg1, unsigned int tseg2, unsigned int sjw,
                               unsigned int noSamp, unsigned int syncmode) {
  Call c("canSetBusParams", "%d,%ld,%u,%u,%u,%u,%u", hnd, freq, tseg1, tseg2, sjw, noSamp, syncmode);
  if (c.Injected()) return c.Done();
  const std::uint32_t params[5] = {tseg1, tseg2, sjw, noSamp, syncmode};
  return c.Done(Bus::Instance().SetBusParams(hnd, freq, params));
}

CANLIB_API int canGetBusParams(int hnd, long* freq, unsigned int* tseg1, unsigned int* tseg2, unsigned int* sjw,
                               unsigned int* noSamp, unsigned int* syncmode) {
  Call c("canGetBusParams", "%d", hnd);
  if (c.Injected()) return c.Done();
  std::uint32_t params[5];
  const int st = Bus::Instance().GetBusParams(hnd, freq, params);
  if (st == canOK) {
    unsigned int* outs[5] = {tseg1, tseg2, sjw, noSamp, syncmode};
    for (int i = 0; i < 5; ++i) {
      if (outs[i]) *outs[i] = params[i];
    }
  }
  return c.Done(st);
}

CANLIB_API int canSetBusOutputControl(int hnd, unsigned int drivertype) {
  Call c("canSetBusOutputControl", "%d,%u", hnd, drivertype);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().SetDriver(hnd, drivertype));
}

CANLIB_API int canGetBusOutputControl(int hnd, unsigned int* drivertype) {
  Call c("canGetBusOutputControl", "%d", hnd);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().GetDriver(hnd, drivertype));
}

CANLIB_API int canAccept(int hnd, long envelope, unsigned int flag) {
  Call c("canAccept", "%d,%ld,%u", hnd, envelope, flag);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().CheckHandle(hnd));
}

CANLIB_API int canReadStatus(int hnd, unsigned long* flags) {
  Call c("canReadStatus", "%d", hnd);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().Status(hnd, flags));
}

CANLIB_API int canReadErrorCounters(int hnd, unsigned int* txErr, unsigned int* rxErr, unsigned int* ovErr) {
  Call c("canReadErrorCounters", "%d", hnd);
  if (c.Injected()) return c.Done();
  const int st = Bus::Instance().CheckHandle(hnd);
  if (st == canOK) {
    if (txErr) *txErr = 0;
    if (rxErr) *rxErr = 0;
    if (ovErr) *ovErr = 0;
  }
  return c.Done(st);
}

CANLIB_API int canWrite(int hnd, long id, void* msg, unsigned int dlc, unsigned int flag) {
  Call c("canWrite", "%d,%ld,%u,%u", hnd, id, dlc, flag);
  return c.Injected() ? c.Done() : c.Done(WriteFrame(hnd, id, msg, dlc, flag));
}

CANLIB_API int canWriteSync(int hnd, unsigned long timeout) {
  Call c("canWriteSync", "%d,%lu", hnd, timeout);
  // Frames leave at once: nothing is ever pending.
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().CheckHandle(hnd));
}

CANLIB_API int canWriteWait(int hnd, long id, void* msg, unsigned int dlc, unsigned int flag, unsigned long timeout) {
  Call c("canWriteWait", "%d,%ld,%u,%u,%lu", hnd, id, dlc, flag, timeout);
  return c.Injected() ? c.Done() : c.Done(WriteFrame(hnd, id, msg, dlc, flag));
}

CANLIB_API int canRead(int hnd, long* id, void* msg, unsigned int* dlc, unsigned int* flag, unsigned long* time) {
  Call c("canRead", "%d", hnd);
  return c.Injected() ? c.Done() : c.Done(ReadFrame(hnd, -1, false, 0, id, msg, dlc, flag, time));
}

CANLIB_API int canReadWait(int hnd, long* id, void* msg, unsigned int* dlc, unsigned int* flag, unsigned long* time,
                           unsigned long timeout) {
  Call c("canReadWait", "%d,%lu", hnd, timeout);
  return c.Injected() ? c.Done() : c.Done(ReadFrame(hnd, -1, false, timeout, id, msg, dlc, flag, time));
}

CANLIB_API int canReadSpecific(int hnd, long id, void* msg, unsigned int* dlc, unsigned int* flag,
                               unsigned long* time) {
  Call c("canReadSpecific", "%d,%ld", hnd, id);
  if (c.Injected()) return c.Done();
  return c.Done(id < 0 ? canERR_PARAM : ReadFrame(hnd, id, false, 0, nullptr, msg, dlc, flag, time));
}

CANLIB_API int canReadSync(int hnd, unsigned long timeout) {
  Call c("canReadSync", "%d,%lu", hnd, timeout);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().WaitRx(hnd, -1, WaitMs(timeout)));
}

CANLIB_API int canReadSyncSpecific(int hnd, long id, unsigned long timeout) {
  Call c("canReadSyncSpecific", "%d,%ld,%lu", hnd, id, timeout);
  if (c.Injected()) return c.Done();
  return c.Done(id < 0 ? canERR_PARAM : Bus::Instance().WaitRx(hnd, id, WaitMs(timeout)));
}

CANLIB_API int canReadSpecificSkip(int hnd, long id, void* msg, unsigned int* dlc, unsigned int* flag,
                                   unsigned long* time) {
  Call c("canReadSpecificSkip", "%d,%ld", hnd, id);
  if (c.Injected()) return c.Done();
  return c.Done(id < 0 ? canERR_PARAM : ReadFrame(hnd, id, true, 0, nullptr, msg, dlc, flag, time));
}

CANLIB_API int canSetNotify(int hnd, void (*callback)(canNotifyData*), unsigned int notifyFlags, void* tag) {
  Call c("canSetNotify", "%d,%u", hnd, notifyFlags);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().SetNotify(hnd, callback, notifyFlags, tag));
}

CANLIB_API int canTranslateBaud(long* freq, unsigned int* tseg1, unsigned int* tseg2, unsigned int* sjw,
                                unsigned int* nosamp, unsigned int* syncMode) {
  Call c("canTranslateBaud", "%ld", freq ? *freq : 0L);
  if (c.Injected()) return c.Done();
  if (freq == nullptr) return c.Done(canERR_PARAM);
  for (const BaudEntry& b : kBauds) {
    if (b.code != *freq) continue;
    *freq = b.freq;
    if (tseg1) *tseg1 = b.tseg1;
    if (tseg2) *tseg2 = b.tseg2;
    if (sjw) *sjw = b.sjw;
    if (nosamp) *nosamp = b.noSamp;
    if (syncMode) *syncMode = 0;
    return c.Done(canOK);
  }
  return c.Done(canERR_PARAM);
}

CANLIB_API int canGetErrorText(int err, char* buf, unsigned int bufsiz) {
  Call c("canGetErrorText", "%d,%u", err, bufsiz);
  if (c.Injected()) return c.Done();
  if (buf == nullptr || bufsiz == 0) return c.Done(canERR_PARAM);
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
  std::snprintf(buf, bufsiz, "%s", text);
  return c.Done(canOK);
}

CANLIB_API int canIoCtl(int hnd, unsigned int func, void* buf, unsigned int buflen) {
  Call c("canIoCtl", "%d,%u,%u", hnd, func, buflen);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().IoCtl(hnd, func, buf, buflen));
}

CANLIB_API int canReadTimer(int hnd, unsigned long* time) {
  Call c("canReadTimer", "%d", hnd);
  if (c.Injected()) return c.Done();
  const int st = Bus::Instance().CheckHandle(hnd);
  if (st == canOK && time) *time = Bus::Instance().NowMs();
  return c.Done(st);
}

CANLIB_API int canOpenChannel(int channel, int flags) {
  Call c("canOpenChannel", "%d,%d", channel, flags);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().Open(channel, flags));
}

CANLIB_API int canGetNumberOfChannels(int* channelCount) {
  Call c("canGetNumberOfChannels", "%s", "");
  if (c.Injected()) return c.Done();
  if (channelCount == nullptr) return c.Done(canERR_PARAM);
  *channelCount = Bus::Instance().ChannelCount();
  return c.Done(canOK);
}

CANLIB_API int canGetChannelData(int channel, int item, void* buffer, std::size_t bufsize) {
  Call c("canGetChannelData", "%d,%d,%zu", channel, item, bufsize);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().ChannelData(channel, item, buffer, bufsize));
}

#if !KX_CANLIB_SIM_LINUX
// The other platform's event wait; the Linux library has none.
CANLIB_API int canWaitForEvent(int hnd, unsigned long timeout) {
  Call c("canWaitForEvent", "%d,%lu", hnd, timeout);
  return c.Injected() ? c.Done() : c.Done(Bus::Instance().WaitRx(hnd, -1, WaitMs(timeout)));
}
#endif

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

CANLIB_API void canSimSetBusTimeMs(unsigned long ms) { Bus::Instance().SetNowMs(ms); }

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
  if (st != canOK) return st;
  if (id) *id = static_cast<std::int32_t>(f.id);
  if (data) std::memcpy(data, f.data, std::min<std::uint32_t>(f.dlc, 8));
  if (dlc) *dlc = f.dlc;
  if (flags) *flags = f.flags;
  return st;
}

CANLIB_API std::int32_t canSimWrittenCount(void) { return Bus::Instance().WrittenCount(); }
CANLIB_API std::int32_t canSimWaitBus(std::uint32_t timeoutMs) { return Bus::Instance().WaitCarried(timeoutMs); }
CANLIB_API std::int32_t canSimOpenHandles(void) { return Bus::Instance().OpenHandles(); }
CANLIB_API std::int32_t canSimPending(std::int32_t hnd) { return Bus::Instance().Pending(hnd); }
