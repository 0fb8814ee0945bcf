#pragma once
// The virtual bus of the stand-in CAN library.
//
// Channels (opened through the library's handles) and devices (BusNode) sit
// on one bus. A frame that a handle writes reaches every other handle that is
// on the bus and every device; a frame that a device sends reaches every
// handle on the bus and the other devices. Devices are called without any bus
// lock held, so they may send from inside OnFrame, and from threads of their own.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// Values that only the library itself gives meaning to: the program passes
// the hardware type on as a number and uses nothing of the status flags.
constexpr std::uint32_t canHWTYPE_VIRTUAL = 1;
constexpr std::uint32_t canHWTYPE_LEAF = 48;
constexpr std::uint32_t canSTAT_ERROR_PASSIVE = 1;
constexpr std::uint32_t canSTAT_BUS_OFF = 2;
constexpr std::uint32_t canSTAT_ERROR_ACTIVE = 8;
constexpr std::uint32_t canSTAT_RX_PENDING = 32;
constexpr std::uint32_t canSTAT_SW_OVERRUN = 1024;

namespace cansim {

struct Frame {
  std::int32_t id = 0;
  std::uint8_t data[8] = {};
  std::uint32_t dlc = 0;
  std::uint32_t flags = 0;
  std::uint32_t time = 0;  // ms on the bus clock; set on delivery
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

  // Milliseconds since the library was loaded.
  std::uint32_t NowMs() const;

  // --- used by the library's entry points ---
  void Reset();
  void SetChannelCount(std::int32_t count);
  void SetHardwareType(std::uint32_t hwType);
  void SetBrokenEvent(bool on);
  std::int32_t ChannelCount();
  std::int32_t ChannelData(std::int32_t channel, std::int32_t item, void* buffer, std::uint32_t size);

  std::int32_t Open(std::int32_t channel, std::int32_t flags);
  std::int32_t Close(std::int32_t hnd);
  std::int32_t SetBusParams(std::int32_t hnd, std::int32_t freq, const std::uint32_t params[5]);
  std::int32_t GetBusParams(std::int32_t hnd, std::int32_t* freq, std::uint32_t params[5]);
  std::int32_t SetDriver(std::int32_t hnd, std::uint32_t mode);
  std::int32_t GetDriver(std::int32_t hnd, std::uint32_t* mode);
  std::int32_t BusOn(std::int32_t hnd);
  std::int32_t BusOff(std::int32_t hnd);
  std::int32_t Write(std::int32_t hnd, const Frame& frame);
  // Takes the first waiting frame (with that id when wantId >= 0; skip drops
  // the frames before it). timeoutMs 0 does not wait.
  std::int32_t Read(std::int32_t hnd, Frame* out, std::int32_t wantId, bool skip, std::uint32_t timeoutMs);
  // Waits until a frame (with that id when wantId >= 0) is waiting.
  std::int32_t WaitRx(std::int32_t hnd, std::int32_t wantId, std::uint32_t timeoutMs);
  std::int32_t Status(std::int32_t hnd, std::uint32_t* flags);
  std::int32_t IoCtl(std::int32_t hnd, std::uint32_t func, void* buf, std::uint32_t len);
  std::int32_t CheckHandle(std::int32_t hnd);

  std::int32_t TakeWritten(Frame* out);
  std::int32_t WrittenCount();
  std::int32_t OpenHandles();
  std::int32_t Pending(std::int32_t hnd);

 private:
  struct Handle {
    bool used = false;
    std::int32_t channel = -1;
    bool busOn = false;
    std::int32_t freq = 0;
    std::uint32_t params[5] = {};
    std::uint32_t driver = 4;
    std::deque<Frame> rx;
    bool overrun = false;
    int eventFd = -1;  // handed out by canIOCTL_GET_EVENTHANDLE
    bool eventBroken = false;
  };

  Bus();
  ~Bus();
  Handle* Find(std::int32_t hnd);  // caller holds m_mu
  void CloseHandleLocked(Handle& h);
  int Deliver(const Frame& frame, const Handle* fromHandle);  // caller holds m_mu
  void Notify(const Frame& frame, const BusNode* from);       // caller holds no lock

  std::mutex m_mu;
  std::condition_variable m_cv;
  int m_waiters = 0;
  Handle m_handles[kMaxHandles];
  std::int32_t m_channelCount = 2;
  std::uint32_t m_hwType = 1;
  bool m_brokenEvent = false;
  std::deque<Frame> m_written;
  std::vector<std::shared_ptr<BusNode>> m_nodes;
  std::int64_t m_startMs = 0;
};

// Puts the default devices on the bus (the simulated module lives there):
// once when the library is first used and after every reset. It must use the
// bus it is given, not Bus::Instance().
void InstallNodes(Bus& bus);

}  // namespace cansim
