#pragma once
// The simulated measuring module on the virtual bus: six platinum-sensor
// inputs, the module protocol on identifiers 100 to 104 and an EEPROM image of
// four blocks.
//
// It answers from inside OnFrame, that is on the thread that wrote the request
// (the CAN worker, or a test injecting a frame), and measures lazily: whenever
// it sees a frame or a test control, it first takes the measurements that have
// fallen due on its clock. Its clock is the real monotonic clock until a test
// switches it to manual time; then it moves only by AdvanceMs.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "canlib_sim/canlib_sim.h"
#include "canlib_sim/simbus.h"
#include "canlib_sim/simproto.h"

namespace cansim {

class SimModule : public BusNode {
 public:
  static constexpr int kInputs = proto::kInputs;
  static constexpr int kSwitchedInputs = 4;  // inputs that CMD_INPUTS switches
  static constexpr std::size_t kWaitingLimit = 100000;

  explicit SimModule(Bus& bus);
  ~SimModule() override = default;
  SimModule(const SimModule&) = delete;
  SimModule& operator=(const SimModule&) = delete;

  void OnFrame(const Frame& frame) override;

  // Test controls; each also takes the measurements due and, in real time,
  // releases the delayed frames due.
  void SetPresent(bool on);
  void UseManualClock(bool on);
  void AdvanceMs(std::uint32_t ms);
  std::uint64_t TimeMs();
  bool SetInput(int input, bool present, double r0, double tempC);
  bool SetResistance(int input, double ohm);
  void SetDrift(double amplitudeC, std::uint32_t periodS);
  void SetSilent(bool on);
  void SetAnswerDelay(std::uint32_t ms);
  void SetWrongSignature(bool on);
  void SetBadCheck(std::uint32_t blockMask);
  void SetNoEndMarker(std::uint32_t blockMask);
  void SetWrongSequence(bool on);
  void SetExtraInput(std::int32_t input);
  void GetState(SimModuleState* out);
  // Bytes of block 1..4 as they would be sent now, check value included:
  // the block size, or -1 for another number or a buffer too small.
  int GetBlock(int block, std::uint8_t* buf, std::uint32_t size);
  // Replaces the first size bytes of a block (the check value is computed when sent).
  int SetBlock(int block, const std::uint8_t* data, std::uint32_t size);

  // The value in 1/100 ohm that a sensor with base resistance r0 gives at
  // tempC, cut to 0 ... 65535. The curve is the inverse of the program's
  // conversion, so a reading converts back to tempC within one step.
  static std::uint16_t ResistanceValue(double r0, double tempC);
  // CRC-16 with the reflected polynomial 0x1021, start 0xFFFF, no final XOR.
  static std::uint16_t Crc16(const std::uint8_t* data, std::size_t len);

 private:
  struct Input {
    bool present = true;
    double r0 = 100.0;
    double temp = 21.0;
    double fixedOhm = -1.0;  // >= 0: this resistance instead of the sensor curve
  };
  struct ValueSet {
    std::uint32_t counter = 0;
    std::uint8_t flag[kInputs] = {};
    std::uint16_t value[kInputs] = {};
  };
  struct Waiting {
    std::uint64_t dueMs;
    Frame frame;
  };

  // All with m_mu held.
  std::uint64_t NowLocked() const;
  std::uint64_t IntervalMs() const;
  void CatchUpLocked(std::uint64_t now);
  void TakeSetLocked(std::uint32_t counter, std::uint64_t atMs);
  std::uint16_t ValueAtLocked(int i, std::uint64_t atMs) const;
  void HandleRequestLocked(const Frame& req, std::uint64_t now);
  void QueueLocked(const Frame& f, std::uint64_t now);
  void QueueBlockLocked(int block, std::uint64_t now);
  void SealBlockLocked(int block);
  std::uint8_t* BlockLocked(int block, int* size);

  // Takes what is due and sends the frames that may go now, in order.
  void Pump(const Frame* request);

  Bus& m_bus;
  // Held while frames are taken from the queue and sent, so that two threads
  // never reorder the module's frames. Recursive: a device on the bus may
  // answer the module's frames with a request at once.
  std::recursive_mutex m_outMu;
  std::mutex m_mu;

  // Clock.
  bool m_manual = false;
  std::uint64_t m_manualMs = 0;
  std::int64_t m_realStart = 0;     // steady ms when the real clock took over
  std::uint64_t m_realOffset = 0;   // module time at that moment

  // Behaviour.
  bool m_present = true;
  bool m_silent = false;
  std::uint32_t m_delayMs = 0;
  bool m_wrongSignature = false;
  std::uint32_t m_badCheck = 0;
  std::uint32_t m_noEnd = 0;
  bool m_wrongSequence = false;
  std::int32_t m_extraInput = -1;
  double m_driftAmplitude = 0.2;
  std::uint32_t m_driftPeriodS = 1800;

  // Module state.
  Input m_inputs[kInputs];
  std::uint8_t m_interval = 60;
  std::uint8_t m_averages = 3;
  std::uint8_t m_inputsOn[kSwitchedInputs] = {1, 1, 1, 1};
  bool m_measuring = false;
  std::uint64_t m_anchorMs = 0;       // time of measurement m_anchorCounter
  std::uint32_t m_anchorCounter = 0;
  std::uint64_t m_takenSinceAnchor = 0;
  ValueSet m_set;
  bool m_newData = false;
  int m_selectedBlock = 0;
  std::uint8_t m_blocks[proto::kBlockCount][proto::kLargestBlock];  // by block number - 1

  std::deque<Waiting> m_waiting;
  SimModuleState m_counts{};  // only the counters are kept here
};

// Puts a new module on the bus; it becomes the current one.
void InstallModule(Bus& bus);

// The module on the bus now (each reset installs a new one); null before the first.
std::shared_ptr<SimModule> CurrentModule();

}  // namespace cansim
