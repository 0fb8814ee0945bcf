#pragma once
// Helpers for tests that drive the stand-in CAN library.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "can/canlibload.h"
#include "canlib_sim/canlib_sim.h"
#include "support/wait_until.h"

namespace cantest {

using ::WaitUntil;

// The call journal; without the worker's periodic reads unless asked for.
inline std::vector<std::string> Journal(bool withWorkerReads = false) {
  std::vector<std::string> lines;
  char buf[256];
  const int n = canSimJournalCount();
  for (int i = 0; i < n; ++i) {
    if (canSimJournalLine(i, buf, sizeof buf) < 0) break;
    const std::string line = buf;
    if (!withWorkerReads && (line.rfind("canRead(", 0) == 0 || line.rfind("canReadStatus(", 0) == 0)) continue;
    lines.push_back(line);
  }
  return lines;
}

// Lines of a log, without their line feeds.
inline std::vector<std::string> Lines(const std::string& log) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < log.size()) {
    const std::size_t eol = log.find('\n', pos);
    if (eol == std::string::npos) {
      out.push_back(log.substr(pos));
      break;
    }
    out.push_back(log.substr(pos, eol - pos));
    pos = eol + 1;
  }
  return out;
}

// Every test starts from a fresh library, the stand-in selected.
class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canSimReset();
    SetCanlibFileName(KELVIX_SIM_CANLIB);
  }
  void TearDown() override {
    UnloadCanlib();
    SetCanlibFileName(KELVIX_SIM_CANLIB);
    canSimReset();
  }
};

}  // namespace cantest
