#pragma once
// Events, waits and worker threads in the shape of the Win32 calls.
//
// An event is an eventfd, so that a library can hand one out as a plain file
// descriptor and a thread can wait on it together with its own events. A wait
// on several objects polls them and serves the lowest signalled index; only
// that object is consumed (auto-reset) and the others stay signalled.
// A thread handle is signalled once its function has returned.

#include <cstdint>

#include "platform/wintypes.h"

struct KxSyncObject;
using HANDLE = KxSyncObject*;

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Security attributes and names are not supported: pass null. Returns null on failure.
HANDLE CreateEventA(const void* attributes, BOOL bManualReset, BOOL bInitialState, LPCSTR name);
BOOL SetEvent(HANDLE h);
BOOL ResetEvent(HANDLE h);

// Events: closes the descriptor unless it was attached. Threads: releases the
// handle; a thread still running goes on and cleans up after itself.
BOOL CloseHandle(HANDLE h);

// WAIT_OBJECT_0 + index of the lowest signalled object, WAIT_TIMEOUT, or
// WAIT_FAILED (bad arguments, an invalid descriptor, bWaitAll set).
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL bWaitAll, DWORD ms);
DWORD WaitForSingleObject(HANDLE h, DWORD ms);

namespace platform {

// Wraps a descriptor that signals by becoming readable (an eventfd of someone
// else). The descriptor stays its owner's: CloseHandle frees only the wrapper.
// An auto-reset wrapper consumes the counter when a wait returns it.
HANDLE AttachEventFd(int fd, bool manualReset);

// The descriptor behind an event or thread handle, -1 for null.
int HandleFd(HANDLE h);

// Starts fn(arg) on a new thread at once; null when no thread can be started.
// The handle becomes signalled when fn has returned; its result is kept.
using ThreadProc = UINT (*)(void* arg);
HANDLE BeginThread(ThreadProc fn, void* arg);

// The thread's result once it has ended; false while it runs or for other handles.
bool GetThreadResult(HANDLE h, UINT* result);

}  // namespace platform
