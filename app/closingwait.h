#pragma once
// The start's wait for an earlier run of the program whose window is gone
// but which still closes its data files: it ends within its own bound, so
// the start waits for it, with a note on the screen, instead of refusing.

#include <chrono>
#include <functional>

#include "measure/qorn_meas.h"

class CSingleInstanceGuard;

// The earlier run waits this long for its files at most, then saves its
// options and ends.
inline constexpr std::chrono::milliseconds kClosingProgramWait{MEAS_END_WAIT_MS + 5000};

// Shows the note while the guard waits for the closing instance, at most
// bound on the program's monotonic clock (platform/clock.h) and while goOn
// holds: true once the guard holds the lock.
bool WaitForClosingProgram(CSingleInstanceGuard& guard, std::chrono::milliseconds bound,
                           const std::function<bool()>& goOn);
