/*
 * Simulates a measuring module as a bus device. It answers request frames, measures resistance
 * inputs at a set interval and sends its stored blocks in chunks. Every entry point, whether a
 * frame seen on the bus or a test control, ends in Pump. Pump catches up on due measurements,
 * handles the request under m_mu, then sends the answers whose delay has passed outside that lock.
 * Answers wait in m_waiting with a due time on the module's clock, which is either steady time or
 * a manual clock that AdvanceMs moves. The canSimModule* functions reach the most recently
 * installed module through CurrentModule and do nothing when none exists.
 */
#include "canlib_sim/simmodule.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace cansim {

using namespace proto;

namespace {

// Milliseconds of the steady clock; only differences of this value are used.
std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The program's sensor curve, temperature = f(R/R0); the module inverts it.
constexpr double kA3 = 0.800214091533151;
constexpr double kA2 = 7.39724474507155;
constexpr double kA1 = 238.616329479799;
constexpr double kA0 = -246.808758521063;

// Solves the curve for the ratio by Newton's method, starting from a linear guess: f is the curve
// minus the wanted temperature and d is its derivative. It stops after 30 steps or once a step
// falls below 1e-12.
double RatioOf(double tempC) {
  double r = 1.0 + 0.00385 * tempC;
  for (int i = 0; i < 30; ++i) {
    const double f = ((kA3 * r + kA2) * r + kA1) * r + kA0 - tempC;
    const double d = (3.0 * kA3 * r + 2.0 * kA2) * r + kA1;
    const double step = f / d;
    r -= step;
    if (std::fabs(step) < 1e-12) break;
  }
  return r;
}

// Converts ohms to the module's value in 1/100 ohm, rounded and held at 65535: 100.0 ohm gives
// 10000, 700 ohm gives 65535, and zero, negative or non-finite ohms give 0.
std::uint16_t OhmToValue(double ohm) {
  if (!std::isfinite(ohm) || ohm <= 0.0) return 0;
  const double v = std::round(ohm * 100.0);
  return v >= 65535.0 ? 65535 : static_cast<std::uint16_t>(v);
}

// Low byte first, as every multi-byte field the module builds.
void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Bytes past the eighth are dropped, and dlc is set to the number kept.
Frame MakeFrame(std::int32_t id, std::initializer_list<std::uint8_t> bytes) {
  Frame f;
  f.id = id;
  std::uint32_t n = 0;
  for (std::uint8_t b : bytes) {
    if (n < 8) f.data[n++] = b;
  }
  f.dlc = n;
  return f;
}

// g_current holds the most recently installed module for the test controls, guarded by
// g_currentMu.
std::mutex g_currentMu;
std::shared_ptr<SimModule> g_current;

}  // namespace

// r0 times the curve's ratio at tempC, in 1/100 ohm.
std::uint16_t SimModule::ResistanceValue(double r0, double tempC) { return OhmToValue(r0 * RatioOf(tempC)); }

// Reflected CRC-16: it starts at 0xFFFF, shifts the low bit out first with 0x8408 and applies no
// final xor. Empty input returns 0xFFFF.
std::uint16_t SimModule::Crc16(const std::uint8_t* data, std::size_t len) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < len; ++i) {
    crc ^= data[i];
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0x8408) : crc >> 1;
  }
  return crc;
}

SimModule::SimModule(Bus& bus) : m_bus(bus), m_realStart(SteadyMs()) {
  // Inputs start 0.5 °C apart from 21 °C, so their values differ from one another.
  for (int i = 0; i < kInputs; ++i) m_inputs[i].temp = 21.0 + 0.5 * i;

  // A plausible EEPROM: six Pt100 inputs, the power-on interval and averages.
  std::memset(m_blocks, 0, sizeof m_blocks);
  std::uint8_t* pt = m_blocks[kBlockAnalogPt - 1];
  // Covers every word of the block except the final check word. Each 18 bytes (nine words) starts
  // with an R0 of 10000, that is 100.00 ohm.
  for (int i = 0; i < kBlockSize[kBlockAnalogPt] - 2; i += 2) {
    // Per input: R0 in 1/100 ohm, then calibration words of the input's channel.
    PutU16(pt + i, i % 18 == 0 ? 10000 : static_cast<std::uint16_t>(0x8000 + 37 * i));
  }
  std::uint8_t* cfg = m_blocks[kBlockConfig - 1];
  PutU16(cfg + config::kByteSize, kBlockSize[kBlockConfig]);
  PutU16(cfg + config::kFormat, 1);
  cfg[config::kInterval] = m_interval;
  cfg[config::kRelayOn] = 25;
  cfg[config::kRelayOff] = 15;
  cfg[config::kRelayStable] = 10;
  cfg[config::kVoltageStable] = 20;
  cfg[config::kPt100Stable] = 30;
  for (int i = 0; i < kInputs; ++i) {
    cfg[config::kMeasType + i] = 2;
    cfg[config::kGain + i] = 1;
    cfg[config::kRange + i] = 1;
    cfg[config::kAverages + i] = m_averages;
    cfg[config::kRelayCode + i] = static_cast<std::uint8_t>(i + 1);
    cfg[config::kRefLow + i] = 0;
    cfg[config::kRefHigh + i] = 1;
  }
  std::uint8_t* hw = m_blocks[kBlockHardware - 1];
  PutU16(hw + hardware::kByteSize, kBlockSize[kBlockHardware]);
  PutU16(hw + hardware::kFormat, 1);
  PutU32(hw + hardware::kProgrammed, 0x20220313);
  PutU16(hw + hardware::kSerial, 4711);
  PutU32(hw + hardware::kProduced, 0x20211105);
  PutU16(hw + hardware::kCardType, 0x0106);
  PutU16(hw + hardware::kVersion, 0x0102);
  PutU16(hw + hardware::kCode, 0x0A01);
  PutU16(hw + hardware::kOption, 0);
  for (int i = 0; i < hardware::kCalVoltageCount; ++i) {
    PutU32(hw + hardware::kCalVoltage + 4 * i, 2500000u + 1013u * i);
  }
  const std::uint32_t ohmRefs[hardware::kCalOhmCount] = {10000, 20000, 40000};  // 1/100 ohm
  for (int i = 0; i < hardware::kCalOhmCount; ++i) PutU32(hw + hardware::kCalOhm + 4 * i, ohmRefs[i]);
  std::uint8_t* wk = m_blocks[kBlockWork - 1];
  PutU16(wk + work::kProgVersion, 0x0104);
  wk[work::kBusCode] = 4;
  PutU32(wk + work::kCanId, static_cast<std::uint32_t>(kIdRequest));
  // Sealing writes each block's CRC into its last two bytes, so the blocks of a new module carry a
  // matching check.
  for (int b = 1; b <= kBlockCount; ++b) SealBlockLocked(b);
}

// ---------------------------------------------------------------- clock and measuring

std::uint64_t SimModule::NowLocked() const {
  // The manual clock stands still between AdvanceMs calls. The real clock is m_realOffset plus the
  // time since m_realStart, and it never goes below that offset.
  if (m_manual) return m_manualMs;
  const std::int64_t elapsed = SteadyMs() - m_realStart;
  return m_realOffset + static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed, 0));
}

// An interval of 0 counts as 1 s.
std::uint64_t SimModule::IntervalMs() const { return 1000u * std::max<std::uint64_t>(m_interval, 1); }

// No thread times the measurements. Each call counts the intervals k since the anchor and takes
// only the newest set, adding the skipped ones to the count. With a 2 s interval, an anchor of
// 1000 and now at 7500, k is 3: the set gets counter anchorCounter+3 and time 7000.
void SimModule::CatchUpLocked(std::uint64_t now) {
  if (!m_measuring || now < m_anchorMs) return;
  const std::uint64_t k = (now - m_anchorMs) / IntervalMs();
  // Sets up to k are already taken, so repeated calls add nothing.
  if (k <= m_takenSinceAnchor) return;
  m_counts.measurements += static_cast<std::uint32_t>(k - m_takenSinceAnchor);
  m_takenSinceAnchor = k;
  TakeSetLocked(m_anchorCounter + static_cast<std::uint32_t>(k), m_anchorMs + k * IntervalMs());
}

void SimModule::TakeSetLocked(std::uint32_t counter, std::uint64_t atMs) {
  m_set = ValueSet{};
  m_set.counter = counter;
  for (int i = 0; i < kInputs; ++i) {
    // Inputs below kSwitchedInputs follow the switch bytes of kReqInputs; the others are measured
    // whenever they are present.
    const bool on = i >= kSwitchedInputs || m_inputsOn[i] != 0;
    if (!on || !m_inputs[i].present) continue;
    m_set.flag[i] = 1;
    m_set.value[i] = ValueAtLocked(i, atMs);
  }
  m_newData = true;
}

std::uint16_t SimModule::ValueAtLocked(int i, std::uint64_t atMs) const {
  const Input& in = m_inputs[i];
  // A fixed resistance from SetResistance takes the place of temperature and drift; a negative
  // value means none.
  if (in.fixedOhm >= 0.0) return OhmToValue(in.fixedOhm);
  double temp = in.temp;
  // Drift adds a sine with the given amplitude and period in seconds, shifted by one radian per
  // input so that the inputs do not move together.
  if (m_driftAmplitude != 0.0 && m_driftPeriodS != 0) {
    constexpr double kTwoPi = 6.283185307179586;
    const double phase = static_cast<double>(atMs) / (1000.0 * m_driftPeriodS);
    temp += m_driftAmplitude * std::sin(kTwoPi * phase + i);
  }
  return ResistanceValue(in.r0, temp);
}

// ---------------------------------------------------------------- requests

void SimModule::QueueLocked(const Frame& f, std::uint64_t now) {
  // Frames beyond kWaitingLimit are dropped without notice.
  if (m_waiting.size() >= kWaitingLimit) return;
  // The frame falls due after the answer delay on the module clock, so with a manual clock it goes
  // out only once AdvanceMs passes that time.
  m_waiting.push_back(Waiting{now + m_delayMs, f});
}

std::uint8_t* SimModule::BlockLocked(int block, int* size) {
  // Blocks are numbered from 1, while m_blocks is indexed from 0.
  if (block < 1 || block > kBlockCount) return nullptr;
  *size = kBlockSize[block];
  return m_blocks[block - 1];
}

void SimModule::SealBlockLocked(int block) {
  int size = 0;
  std::uint8_t* p = BlockLocked(block, &size);
  // The check covers every byte except the last two.
  if (p) PutU16(p + size - 2, Crc16(p, static_cast<std::size_t>(size - 2)));
}

void SimModule::QueueBlockLocked(int block, std::uint64_t now) {
  int size = 0;
  std::uint8_t* p = BlockLocked(block, &size);
  if (!p) return;
  SealBlockLocked(block);
  // Bit block-1 of the SetBadCheck and SetNoEndMarker masks selects this block.
  const std::uint32_t bit = 1u << (block - 1);
  std::uint16_t crc = static_cast<std::uint16_t>(p[size - 2] | (p[size - 1] << 8));
  // The stored block keeps its correct check; only the copy that is sent carries the altered one.
  if (m_badCheck & bit) crc ^= 0x5A5A;
  // Each chunk frame carries its offset in its first two bytes and up to kBlockChunk data bytes.
  // The block's last two bytes are replaced by the check that is sent.
  for (int ofs = 0; ofs < size; ofs += kBlockChunk) {
    const int n = std::min(kBlockChunk, size - ofs);
    Frame f;
    f.id = kIdBlock;
    PutU16(f.data, static_cast<std::uint16_t>(ofs));
    for (int i = 0; i < n; ++i) {
      const int at = ofs + i;
      f.data[2 + i] = at == size - 2 ? static_cast<std::uint8_t>(crc) : at == size - 1 ? static_cast<std::uint8_t>(crc >> 8) : p[at];
    }
    f.dlc = static_cast<std::uint32_t>(2 + n);
    QueueLocked(f, now);
  }
  // The end frame carries kBlockEndOffset and the sent check again, unless the mask suppresses it.
  if (!(m_noEnd & bit)) {
    Frame end = MakeFrame(kIdBlock, {0, 0, static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8)});
    PutU16(end.data, kBlockEndOffset);
    QueueLocked(end, now);
  }
  ++m_counts.blocksSent;
}

void SimModule::HandleRequestLocked(const Frame& req, std::uint64_t now) {
  const std::uint8_t code = req.data[0];
  // A dlc above 8 is cut to 8, so the echoed answer stays within the data array.
  const std::uint32_t dlc = std::min<std::uint32_t>(req.dlc, 8);
  ++m_counts.requests;
  // Codes above 15 share the last counter slot.
  ++m_counts.commands[std::min<int>(code, 15)];

  // Every answer but the identification repeats the request.
  Frame answer = req;
  answer.id = kIdAnswer;
  answer.dlc = dlc;
  answer.flags = 0;
  answer.time = 0;

  switch (code) {
    case kReqIdentify: {
      // Identification bytes: version 1.4, new data, measuring, 0.
      answer = MakeFrame(kIdAnswer, {kReqIdentify, kSignature[0], kSignature[1], 1, 4, 0,
                                     static_cast<std::uint8_t>(m_measuring ? 1 : 0), 0});
      // The new-data byte comes from m_newData, not from the fixed list above.
      answer.data[kIdentNewDataByte] = m_newData ? 1 : 0;
      // A wrong signature zeros both signature bytes.
      if (m_wrongSignature) answer.data[1] = answer.data[2] = 0;
      break;
    }
    case kReqControl: {
      // A control without its subcommand byte is only echoed.
      if (dlc < 2) break;
      switch (req.data[1]) {
        case kCtlStart:
          ++m_counts.starts;
          ++m_counts.measurements;
          // Start takes set 0 at once and anchors the interval count at now.
          m_measuring = true;
          m_anchorMs = now;
          m_anchorCounter = 0;
          m_takenSinceAnchor = 0;
          TakeSetLocked(0, now);
          break;
        case kCtlStop:
          ++m_counts.stops;
          m_measuring = false;
          break;
        case kCtlInterval:
          if (dlc < 3) break;
          if (m_measuring) {
            // Count on from the last measurement.
            m_anchorMs += m_takenSinceAnchor * IntervalMs();
            m_anchorCounter += static_cast<std::uint32_t>(m_takenSinceAnchor);
            m_takenSinceAnchor = 0;
          }
          // The config block's copy is updated as well, so a block read shows the new interval.
          m_interval = req.data[2];
          m_blocks[kBlockConfig - 1][config::kInterval] = m_interval;
          break;
        case kCtlAverages:
          if (dlc < 3) break;
          m_averages = req.data[2];
          for (int i = 0; i < kInputs; ++i) m_blocks[kBlockConfig - 1][config::kAverages + i] = m_averages;
          break;
        default:
          break;
      }
      break;
    }
    case kReqInputs:
      // Only as many switch bytes as the request carries are applied; the remaining inputs keep
      // their state.
      for (std::uint32_t i = 0; i < kSwitchedInputs && 1 + i < dlc; ++i) m_inputsOn[i] = req.data[1 + i] ? 1 : 0;
      break;
    case kReqFetch: {
      // The sequence byte is the counter's low byte, one too high while SetWrongSequence is on.
      const std::uint8_t seq = static_cast<std::uint8_t>(m_set.counter + (m_wrongSequence ? 1 : 0));
      std::uint8_t count = 0;
      for (int i = 0; i < kInputs; ++i) count = static_cast<std::uint8_t>(count + m_set.flag[i]);
      // Header layout: the counter in the first four bytes (written just below), then the number
      // of values, the interval and the averages.
      Frame header = MakeFrame(kIdValueHeader, {0, 0, 0, 0, count, m_interval, m_averages, 0});
      PutU32(header.data, m_set.counter);
      QueueLocked(header, now);
      for (int i = 0; i < kInputs; ++i) {
        if (!m_set.flag[i]) continue;
        const std::uint16_t v = m_set.value[i];
        QueueLocked(MakeFrame(kIdValue, {static_cast<std::uint8_t>(i + 1), seq, static_cast<std::uint8_t>(v),
                                         static_cast<std::uint8_t>(v >> 8)}),
                    now);
      }
      if (m_extraInput >= 0) {
        // Sends a value frame for the given input number with the raw value 10000 (100.00 ohm),
        // whether or not that input is in the set.
        QueueLocked(MakeFrame(kIdValue, {static_cast<std::uint8_t>(m_extraInput), seq, 0x10, 0x27}), now);
      }
      // Fetching clears new data until the next measurement.
      m_newData = false;
      ++m_counts.fetches;
      break;
    }
    case kReqBlock:
      if (dlc >= 4 && req.data[1] == kBlockSelect) {
        // An out-of-range number selects 0, which BlockLocked rejects, so a later send queues no
        // chunks but is still echoed.
        m_selectedBlock = req.data[3] >= 1 && req.data[3] <= kBlockCount ? req.data[3] : 0;
      } else if (dlc >= 2 && req.data[1] == kBlockSend) {
        QueueBlockLocked(m_selectedBlock, now);
      }
      break;
    default:
      break;
  }
  // The echo is queued after any data frames with the same due time, so data reaches the bus
  // before the answer.
  QueueLocked(answer, now);
}

void SimModule::Pump(const Frame* request) {
  // Holding m_outMu across the sends keeps frames from two Pump calls from mixing on the bus. It
  // is recursive because a notification called during Send may write a request that reaches this
  // module's OnFrame on the same thread.
  std::lock_guard<std::recursive_mutex> out(m_outMu);
  std::vector<Frame> ready;
  {
    std::lock_guard<std::mutex> lock(m_mu);
    if (!m_present) return;
    const std::uint64_t now = NowLocked();
    // Sets due by now are taken before the request is handled, so a fetch returns the newest one.
    CatchUpLocked(now);
    if (request != nullptr) {
      if (m_silent) {
        ++m_counts.ignored;
      } else {
        HandleRequestLocked(*request, now);
      }
    }
    // Only frames whose delay has passed go out; later ones wait for the next Pump, which any bus
    // frame or control call triggers.
    while (!m_waiting.empty() && m_waiting.front().dueMs <= now) {
      ready.push_back(m_waiting.front().frame);
      m_waiting.pop_front();
    }
    m_counts.framesSent += static_cast<std::uint32_t>(ready.size());
  }
  for (const Frame& f : ready) {
    // Stops sending once the bus has been destroyed as the process ends.
    if (Bus::Gone()) break;
    m_bus.Send(f, this);
  }
}

void SimModule::OnFrame(const Frame& frame) {
  if (frame.id == kIdRequest && frame.dlc >= 1) {
    Pump(&frame);
  } else {
    // Frames other than requests still drive Pump, which sends due answers and catches up on
    // measurements.
    Pump(nullptr);
  }
}

// ---------------------------------------------------------------- controls

void SimModule::SetPresent(bool on) {
  {
    std::lock_guard<std::mutex> lock(m_mu);
    m_present = on;
    // A module that is switched off drops the frames it still had queued.
    if (!on) m_waiting.clear();
  }
  Pump(nullptr);
}

void SimModule::UseManualClock(bool on) {
  {
    std::lock_guard<std::mutex> lock(m_mu);
    if (on == m_manual) return;
    const std::uint64_t now = NowLocked();
    m_manual = on;
    // Switching keeps the time continuous: the manual clock starts from the current reading, and
    // the real clock resumes from it through m_realOffset.
    if (on) {
      m_manualMs = now;
    } else {
      m_realOffset = now;
      m_realStart = SteadyMs();
    }
  }
  Pump(nullptr);
}

void SimModule::AdvanceMs(std::uint32_t ms) {
  {
    std::lock_guard<std::mutex> lock(m_mu);
    // Advancing first switches to the manual clock at the current time.
    if (!m_manual) {
      m_manualMs = NowLocked();
      m_manual = true;
    }
    m_manualMs += ms;
  }
  Pump(nullptr);
}

std::uint64_t SimModule::TimeMs() {
  std::lock_guard<std::mutex> lock(m_mu);
  return NowLocked();
}

bool SimModule::SetInput(int input, bool present, double r0, double tempC) {
  if (input < 1 || input > kInputs || !(r0 > 0.0) || !std::isfinite(r0) || !std::isfinite(tempC)) return false;
  {
    std::lock_guard<std::mutex> lock(m_mu);
    CatchUpLocked(NowLocked());  // sets due before the change keep the old value
    Input& in = m_inputs[input - 1];
    in.present = present;
    in.r0 = r0;
    in.temp = tempC;
    in.fixedOhm = -1.0;
  }
  Pump(nullptr);
  return true;
}

bool SimModule::SetResistance(int input, double ohm) {
  if (input < 1 || input > kInputs || std::isnan(ohm)) return false;
  {
    std::lock_guard<std::mutex> lock(m_mu);
    CatchUpLocked(NowLocked());
    // Held to 0 through 655.35 ohm, the range of the 16-bit value; infinities are clamped as well.
    m_inputs[input - 1].fixedOhm = std::clamp(ohm, 0.0, 655.35);
  }
  Pump(nullptr);
  return true;
}

void SimModule::SetDrift(double amplitudeC, std::uint32_t periodS) {
  {
    std::lock_guard<std::mutex> lock(m_mu);
    CatchUpLocked(NowLocked());
    // A non-finite amplitude means no drift, and a period of 0 turns drift off in ValueAtLocked as
    // well.
    m_driftAmplitude = std::isfinite(amplitudeC) ? amplitudeC : 0.0;
    m_driftPeriodS = periodS;
  }
  Pump(nullptr);
}

void SimModule::SetSilent(bool on) {
  {
    std::lock_guard<std::mutex> lock(m_mu);
    m_silent = on;
  }
  Pump(nullptr);
}

void SimModule::SetAnswerDelay(std::uint32_t ms) {
  {
    std::lock_guard<std::mutex> lock(m_mu);
    m_delayMs = ms;
  }
  Pump(nullptr);
}

// Changes only how later answers are built, so unlike the controls above it does not Pump.
void SimModule::SetWrongSignature(bool on) {
  std::lock_guard<std::mutex> lock(m_mu);
  m_wrongSignature = on;
}

void SimModule::SetBadCheck(std::uint32_t blockMask) {
  std::lock_guard<std::mutex> lock(m_mu);
  m_badCheck = blockMask;
}

void SimModule::SetNoEndMarker(std::uint32_t blockMask) {
  std::lock_guard<std::mutex> lock(m_mu);
  m_noEnd = blockMask;
}

void SimModule::SetWrongSequence(bool on) {
  std::lock_guard<std::mutex> lock(m_mu);
  m_wrongSequence = on;
}

void SimModule::SetExtraInput(std::int32_t input) {
  std::lock_guard<std::mutex> lock(m_mu);
  // Numbers above 255 do not fit the frame's byte and turn the extra frame off, as negative
  // numbers do.
  m_extraInput = input > 255 ? -1 : input;
}

void SimModule::GetState(SimModuleState* out) {
  // Pumping first brings the counters and the set up to the module's current time.
  Pump(nullptr);
  std::lock_guard<std::mutex> lock(m_mu);
  *out = m_counts;
  out->timeMs = NowLocked();
  out->manualClock = m_manual ? 1 : 0;
  out->present = m_present ? 1 : 0;
  out->silent = m_silent ? 1 : 0;
  out->interval = m_interval;
  out->averages = m_averages;
  out->measuring = m_measuring ? 1 : 0;
  std::copy(std::begin(m_inputsOn), std::end(m_inputsOn), out->inputsOn);
  out->selectedBlock = m_selectedBlock;
  out->counter = m_set.counter;
  out->newData = m_newData ? 1 : 0;
  std::copy(std::begin(m_set.flag), std::end(m_set.flag), out->setFlags);
  std::copy(std::begin(m_set.value), std::end(m_set.value), out->setValues);
  out->framesWaiting = static_cast<std::uint32_t>(m_waiting.size());
}

int SimModule::GetBlock(int block, std::uint8_t* buf, std::uint32_t size) {
  std::lock_guard<std::mutex> lock(m_mu);
  int len = 0;
  std::uint8_t* p = BlockLocked(block, &len);
  // Needs a buffer that holds the whole block; on success it returns the block's length.
  if (!p || buf == nullptr || size < static_cast<std::uint32_t>(len)) return -1;
  SealBlockLocked(block);
  std::memcpy(buf, p, static_cast<std::size_t>(len));
  // The copy gets the same altered check as a sent block: xor 0x5A on both bytes equals xor 0x5A5A
  // on the 16-bit value.
  if (m_badCheck & (1u << (block - 1))) {
    buf[len - 2] ^= 0x5A;
    buf[len - 1] ^= 0x5A;
  }
  return len;
}

int SimModule::SetBlock(int block, const std::uint8_t* data, std::uint32_t size) {
  std::lock_guard<std::mutex> lock(m_mu);
  int len = 0;
  std::uint8_t* p = BlockLocked(block, &len);
  // A shorter write replaces only the block's first bytes. The check bytes are not kept, because
  // the next send or read seals the block again.
  if (!p || (data == nullptr && size > 0) || size > static_cast<std::uint32_t>(len)) return -1;
  if (size > 0) std::memcpy(p, data, size);
  return static_cast<int>(size);
}

// ---------------------------------------------------------------- installation

std::shared_ptr<SimModule> CurrentModule() {
  std::lock_guard<std::mutex> lock(g_currentMu);
  return g_current;
}

void InstallModule(Bus& bus) {
  auto module = std::make_shared<SimModule>(bus);
  // The module joins the bus before it is published, so a test control never reaches a module that
  // is not yet on the bus.
  bus.AddNode(module);
  std::lock_guard<std::mutex> lock(g_currentMu);
  g_current = std::move(module);
}

}  // namespace cansim

// ---------------------------------------------------------------- test controls

namespace {

// Calls f only when a module exists; the shared_ptr keeps the module alive for the call even if a
// reset replaces it.
template <typename F>
void WithModule(F&& f) {
  if (auto m = cansim::CurrentModule()) f(*m);
}

}  // namespace

CANLIB_API void canSimModuleSetPresent(std::int32_t on) {
  WithModule([&](cansim::SimModule& m) { m.SetPresent(on != 0); });
}

CANLIB_API void canSimModuleUseManualClock(std::int32_t on) {
  WithModule([&](cansim::SimModule& m) { m.UseManualClock(on != 0); });
}

CANLIB_API void canSimModuleAdvanceMs(std::uint32_t ms) {
  WithModule([&](cansim::SimModule& m) { m.AdvanceMs(ms); });
}

CANLIB_API std::uint64_t canSimModuleTimeMs(void) {
  std::uint64_t t = 0;
  WithModule([&](cansim::SimModule& m) { t = m.TimeMs(); });
  return t;
}

CANLIB_API std::int32_t canSimModuleSetInput(std::int32_t input, std::int32_t present, double r0, double tempC) {
  bool ok = false;
  WithModule([&](cansim::SimModule& m) { ok = m.SetInput(input, present != 0, r0, tempC); });
  // Returns 0 on success, and -1 on bad arguments or when there is no module.
  return ok ? 0 : -1;
}

CANLIB_API std::int32_t canSimModuleSetResistance(std::int32_t input, double ohm) {
  bool ok = false;
  WithModule([&](cansim::SimModule& m) { ok = m.SetResistance(input, ohm); });
  return ok ? 0 : -1;
}

CANLIB_API void canSimModuleSetDrift(double amplitudeC, std::uint32_t periodS) {
  WithModule([&](cansim::SimModule& m) { m.SetDrift(amplitudeC, periodS); });
}

CANLIB_API void canSimModuleSetSilent(std::int32_t on) {
  WithModule([&](cansim::SimModule& m) { m.SetSilent(on != 0); });
}

CANLIB_API void canSimModuleSetAnswerDelay(std::uint32_t ms) {
  WithModule([&](cansim::SimModule& m) { m.SetAnswerDelay(ms); });
}

CANLIB_API void canSimModuleSetWrongSignature(std::int32_t on) {
  WithModule([&](cansim::SimModule& m) { m.SetWrongSignature(on != 0); });
}

CANLIB_API void canSimModuleSetBadCheck(std::uint32_t blockMask) {
  WithModule([&](cansim::SimModule& m) { m.SetBadCheck(blockMask); });
}

CANLIB_API void canSimModuleSetNoEndMarker(std::uint32_t blockMask) {
  WithModule([&](cansim::SimModule& m) { m.SetNoEndMarker(blockMask); });
}

CANLIB_API void canSimModuleSetWrongSequence(std::int32_t on) {
  WithModule([&](cansim::SimModule& m) { m.SetWrongSequence(on != 0); });
}

CANLIB_API void canSimModuleSetExtraInput(std::int32_t input) {
  WithModule([&](cansim::SimModule& m) { m.SetExtraInput(input); });
}

CANLIB_API std::int32_t canSimModuleGetState(SimModuleState* out) {
  if (out == nullptr) return -1;
  *out = SimModuleState{};
  WithModule([&](cansim::SimModule& m) { m.GetState(out); });
  return 0;
}

CANLIB_API std::int32_t canSimModuleGetBlock(std::int32_t block, void* buf, std::uint32_t size) {
  int n = -1;
  WithModule([&](cansim::SimModule& m) { n = m.GetBlock(block, static_cast<std::uint8_t*>(buf), size); });
  return n;
}

CANLIB_API std::int32_t canSimModuleSetBlock(std::int32_t block, const void* data, std::uint32_t size) {
  int n = -1;
  WithModule([&](cansim::SimModule& m) { n = m.SetBlock(block, static_cast<const std::uint8_t*>(data), size); });
  return n;
}
