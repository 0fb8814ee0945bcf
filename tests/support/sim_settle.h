#pragma once
// Driving the controller on the stand-in CAN library's simulated module one
// 100 ms cycle at a time, with the program's and the module's clocks moved
// by hand. Before each cycle the test waits until the CAN worker has carried
// every frame, so that a run follows simulated time only.

#include <gtest/gtest.h>

#include <functional>

#include "canlib_sim/canlib_sim.h"
#include "measure/qorn_meas.h"
#include "platform/clock.h"
#include "support/sim_traffic.h"

// Waits for the traffic to settle (a test failure only when it never does),
// runs one cycle, waits until the data files have what it gave them (but
// those whose disk the test holds), then moves both clocks on by 100 ms: a
// write takes no time on the clock unless the test says so.
inline void SimTick(CMeasure& meas, const std::function<void()>& cycle) {
  ASSERT_TRUE(WaitForSimTraffic(meas)) << "the worker carries no frames";
  cycle();
  meas.m_RecordWriter.FlushUnlessHeld();
  platform::AdvanceClockMs(100);
  canSimModuleAdvanceMs(100);
}
