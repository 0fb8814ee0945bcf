#pragma once
// A worker thread driven by a periodic one-second timer that counts its
// periods. Start and stop belong to one thread (the user-interface thread).

#include <functional>

#include "platform/wintypes.h"

// Starts the timer and its thread; the first period is signalled at once.
// 0 on success; -1 timer, -2 stop event, -3 thread could not be created;
// -4 when the thread already runs (it is left as it is).
int StartTimerThread(DWORD nPeriodMs = 1000);

// Ends the thread: the stop wins over a period that is due. Waits up to
// nWaitMs for the thread to end; a thread still busy in its handler then is
// reported in the report file and left to end by itself. Safe to call at any
// time and more than once. Not to be called from the tick handler.
void StopTimerThread(DWORD nWaitMs = 10000);

BOOL IsTimerThreadRunning();

// Periods seen since the thread started.
DWORD GetTimerTicks();

// Called on the timer thread once per period, with the period count, while
// the timer lock is held. An empty handler removes it.
void SetTimerTickHandler(std::function<void(DWORD)> handler);
