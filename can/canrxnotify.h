#pragma once
// The library's notification that frames arrived, handed on to the workers.
//
// The library calls back (canSetNotify) from a thread of its own and passes
// data of its own, which this program does not look into. Every receive
// event created here is raised on every notification; each worker then reads
// its own channel, and finds nothing when the frames were another channel's.

#include "can/canlib_api.h"
#include "platform/sync.h"

namespace canrx {

// An auto-reset event raised on every receive notification from now on;
// null when none can be created.
HANDLE CreateReceiveEvent();

// No longer raised; closed. Null is ignored.
void CloseReceiveEvent(HANDLE event);

// The callback that the library is given.
void OnNotify(canNotifyData* data);

}  // namespace canrx
