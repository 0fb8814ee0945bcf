#pragma once
// Driving the controller on the stand-in CAN library's simulated module one
// 100 ms cycle at a time, with the program's and the module's clocks moved
// by hand. Before each cycle the test waits until the CAN worker has carried
// every frame, so that a run follows simulated time only.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "canlib_sim/canlib_sim.h"
#include "measure/qorn_meas.h"
#include "platform/clock.h"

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

// Waits for the traffic to settle (a test failure after 10 s), runs one
// cycle, then moves both clocks on by 100 ms.
inline void SimTick(CMeasure& meas, const std::function<void()>& cycle) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!SimTrafficSettled(meas)) {
    ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the worker carries no frames";
    std::this_thread::yield();
  }
  cycle();
  platform::AdvanceClockMs(100);
  canSimModuleAdvanceMs(100);
}
