#pragma once
// The virtual bus of the stand-in CAN library.
//
// Channels (opened through the library's handles) and devices (BusNode) sit
// on one bus. A frame that a handle writes reaches every other handle that is
// on the bus and every device; a frame that a device sends reaches every
// handle on the bus and the other devices. Devices are called without any bus
// lock held, so they may send from inside OnFrame, and from threads of their own.
//
// The vendor-Linux build (KX_CANLIB_SIM_LINUX) behaves as that library does:
// frames from devices arrive kCarryDelay after they were sent, carried by the
// library's own thread; that thread calls the receive notification once for
// every frame a handle receives; switching notification on empties the
// handle's receive queue; an exclusive open fails with canERR_NOCHANNELS
// while another handle holds the channel (and any open while an exclusive
// handle holds it); canIoCtl does not know canIOCTL_CLEAR_ERROR_COUNTERS.
// The full build delivers and notifies at once, on the sending thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "can/canlib_api.h"
#include "canlib_sim/canlib_sim.h"

// Values that only the library itself gives meaning to: the program passes
// the hardware type on as a number and uses nothing of the status flags.
constexpr std::uint32_t canHWTYPE_LEAF = 48;
constexpr std::uint32_t canSTAT_ERROR_PASSIVE = 1;
constexpr std::uint32_t canSTAT_BUS_OFF = 2;
constexpr std::uint32_t canSTAT_ERROR_ACTIVE = 8;
constexpr std::uint32_t canSTAT_RX_PENDING = 32;
constexpr std::uint32_t canSTAT_SW_OVERRUN = 1024;

namespace cansim {

struct Frame {
  long id = 0;
  std::uint8_t data[8] = {};
  std::uint32_t dlc = 0;
  std::uint32_t flags = 0;
  unsigned long time = 0;  // ms on the bus clock; set on delivery
};

// A device on the bus besides the library's channels, e.g. a measuring module.
class BusNode {
 public:
  virtual ~BusNode() = default;
  // Sees every frame put on the bus by a handle, by the tests or by another device.
  virtual void OnFrame(const Frame& frame) = 0;
};

class Bus {
 public:
#if KX_CANLIB_SIM_LINUX
  static constexpr bool kLibraryThread = true;
#else
  static constexpr bool kLibraryThread = false;
#endif
  // A frame's way from a device over the bus (vendor-Linux build).
  static constexpr std::chrono::microseconds kCarryDelay{kCanSimCarryDelayUs};
  static constexpr int kMaxChannels = 64;
  static constexpr int kMaxHandles = 64;
  static constexpr std::size_t kRxQueueLimit = 65536;
  static constexpr std::size_t kWrittenLimit = 100000;

  static Bus& Instance();
  // True once the bus has been destroyed (the process is ending while the
  // library is still loaded); the entry points then refuse every call.
  static bool Gone();

  // Devices. Reset removes them all and installs the defaults again (InstallNodes).
  void AddNode(std::shared_ptr<BusNode> node);
  void RemoveNodes();

  // A frame from a device (or from outside when from is null): every handle on
  // the bus receives it, every other device sees it. Returns the receivers.
  int Send(const Frame& frame, const BusNode* from = nullptr);

  // The bus clock in ms: from 0 when the library was loaded, unless set
  // (until the next reset).
  unsigned long NowMs() const;
  void SetNowMs(unsigned long ms);

  // --- used by the library's entry points ---
  void Reset();
  void SetChannelCount(std::int32_t count);
  void SetHardwareType(std::uint32_t hwType);
  std::int32_t ChannelCount();
  std::int32_t ChannelData(std::int32_t channel, std::int32_t item, void* buffer, std::size_t size);

  std::int32_t Open(std::int32_t channel, std::int32_t flags);
  std::int32_t Close(std::int32_t hnd);
  std::int32_t SetBusParams(std::int32_t hnd, long freq, const std::uint32_t params[5]);
  std::int32_t GetBusParams(std::int32_t hnd, long* freq, std::uint32_t params[5]);
  std::int32_t SetDriver(std::int32_t hnd, std::uint32_t mode);
  std::int32_t GetDriver(std::int32_t hnd, std::uint32_t* mode);
  std::int32_t BusOn(std::int32_t hnd);
  std::int32_t BusOff(std::int32_t hnd);
  std::int32_t Write(std::int32_t hnd, const Frame& frame);
  // Takes the first waiting frame (with that id when wantId >= 0; skip drops
  // the frames before it). timeoutMs 0 does not wait.
  std::int32_t Read(std::int32_t hnd, Frame* out, long wantId, bool skip, std::uint32_t timeoutMs);
  // Waits until a frame (with that id when wantId >= 0) is waiting.
  std::int32_t WaitRx(std::int32_t hnd, long wantId, std::uint32_t timeoutMs);
  std::int32_t Status(std::int32_t hnd, unsigned long* flags);
  std::int32_t IoCtl(std::int32_t hnd, std::uint32_t func, void* buf, std::uint32_t len);
  // The handle's notification, while flags hold canNOTIFY_RX: callback(data)
  // without any bus lock held, for every frame that arrives in its empty
  // receive queue on the thread that put the frame on the bus (full build),
  // or for every frame it receives on the library's thread (vendor-Linux
  // build; no call comes once notification is off or the handle is closed).
  std::int32_t SetNotify(std::int32_t hnd, void (*callback)(canNotifyData*), std::uint32_t flags, void* tag);
  std::int32_t CheckHandle(std::int32_t hnd);

  // Until every frame on its way has arrived and every notification due has
  // been called: canOK, or canERR_TIMEOUT.
  std::int32_t WaitCarried(std::uint32_t timeoutMs);

  std::int32_t TakeWritten(Frame* out);
  std::int32_t WrittenCount();
  std::int32_t OpenHandles();
  std::int32_t Pending(std::int32_t hnd);

 private:
  struct Handle {
    bool used = false;
    std::int32_t channel = -1;
    bool exclusive = false;
    bool busOn = false;
    long freq = 0;
    std::uint32_t params[5] = {};
    std::uint32_t driver = 4;
    std::deque<Frame> rx;
    bool overrun = false;
    void (*notify)(canNotifyData*) = nullptr;
    std::uint32_t notifyFlags = 0;
    void* notifyTag = nullptr;
    std::uint32_t owed = 0;  // frames received and not yet told (vendor-Linux build)
    Frame last;              // the newest of them
  };
  // A device's frame on its way (vendor-Linux build).
  struct InFlight {
    std::chrono::steady_clock::time_point due;
    Frame frame;
    const BusNode* from;
  };
  // The notifications of one delivered frame, due once the bus lock is released.
  struct Due {
    Frame frame;
    int count = 0;
    struct {
      void (*callback)(canNotifyData*);
      void* tag;
    } calls[kMaxHandles];
  };

  Bus();
  ~Bus();
  Handle* Find(std::int32_t hnd);  // caller holds m_mu
  void CloseHandleLocked(Handle& h);
  // Caller holds m_mu; the notifications due go into *due.
  int Deliver(const Frame& frame, const Handle* fromHandle, Due* due);
  void Notify(const Frame& frame, const BusNode* from);  // caller holds no lock
  static void Call(const Due& due);                      // caller holds no lock
  static void CallOne(void (*callback)(canNotifyData*), void* tag, const Frame& frame);
  // The library's thread (vendor-Linux build, canlib_sim/simcarry.cpp): it
  // delivers the frames on their way when they are due and calls the
  // notifications owed, one per frame.
  void WakeCarrierLocked();  // caller holds m_mu; starts the thread when needed
  void StopCarrier();        // caller holds no lock
  void CarrierLoop(std::uint64_t generation);
  bool CarriedLocked() const;
  // Until no notification is being called (but from the library's thread itself).
  void WaitCallsLocked(std::unique_lock<std::mutex>& lock);

  std::mutex m_mu;
  std::condition_variable m_cv;
  int m_waiters = 0;
  // The library's thread and what it has to do.
  std::thread m_carrier;
  std::uint64_t m_carrierGeneration = 0;  // a thread runs while it is its own
  std::condition_variable m_carrierWork;
  std::deque<InFlight> m_inFlight;
  bool m_carrierBusy = false;  // working a batch
  int m_calling = 0;           // notifications being called
  std::condition_variable m_carrierDone;  // a batch done
  Handle m_handles[kMaxHandles];
  std::int32_t m_channelCount = 2;
  std::uint32_t m_hwType = 1;
  std::deque<Frame> m_written;
  std::vector<std::shared_ptr<BusNode>> m_nodes;
  const std::int64_t m_loadMs;
  std::atomic<std::int64_t> m_startMs;
};

// Puts the default devices on the bus (the simulated module lives there):
// once when the library is first used and after every reset. It must use the
// bus it is given, not Bus::Instance().
void InstallNodes(Bus& bus);

}  // namespace cansim
