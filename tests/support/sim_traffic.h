#pragma once
// Whether the CAN worker has carried every frame between the controller and
// the stand-in CAN library's simulated module; for tests and benchmarks that
// run the controller one cycle at a time on hand-driven clocks.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "canlib_sim/canlib_sim.h"
#include "measure/qorn_meas.h"
#include "support/wait_until.h"

// Every request of the last cycle has reached the module, and every frame it
// sent back waits in the channel's receive FIFO.
inline bool SimTrafficSettled(CMeasure& meas) {
  CCanKvaserChannel* ch = meas.m_pChannel;
  if (ch == nullptr) return true;
  {
    std::lock_guard<std::mutex> lock(g_csCanTx);
    if (ch->m_TxFifo.NotEmpty()) return false;
  }
  SimModuleState st{};
  canSimModuleGetState(&st);
  const CanChannelInfo& rec = meas.m_Can.m_ChanInfo[ch->m_nChannel];
  return st.framesWaiting == 0 &&
         st.framesSent == static_cast<std::uint32_t>(rec.m_nRxCount.load() + rec.m_nRxDropCount.load());
}

// Waits until the traffic has settled; false when it has not within limit.
// It spins: the frames take a fraction of a millisecond.
inline bool WaitForSimTraffic(CMeasure& meas, std::chrono::steady_clock::duration limit = kHangBound) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!SimTrafficSettled(meas)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}
