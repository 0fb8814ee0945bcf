#pragma once
// Test controls of the stand-in CAN library. The program never binds these;
// tests link the library and call them directly.

#include <cstdint>

#include "canlib_sim/canlib.h"

// Back to the defaults: two channels of hardware type Virtual, no handle open,
// empty bus, journal and written-frame log cleared, no injected failure or
// hang, the bus's devices installed anew.
CANLIB_API void canSimReset(void);

// Channel count that canGetNumberOfChannels reports (any value; only 0..64
// channels exist) and the hardware type of every channel.
CANLIB_API void canSimSetChannelCount(std::int32_t count);
CANLIB_API void canSimSetHardwareType(std::uint32_t hwType);

// Call journal: one line per entry-point call, "name(arguments)=status", in
// call order. Recording stops at 20000 lines until cleared.
CANLIB_API void canSimSetJournal(std::int32_t on);
CANLIB_API void canSimClearJournal(void);
CANLIB_API std::int32_t canSimJournalCount(void);
// Copies line i (from 0), cut to bufSize - 1; its full length, -1 for no such line.
CANLIB_API std::int32_t canSimJournalLine(std::int32_t i, char* buf, std::uint32_t bufSize);

// The named entry point returns status without doing anything, for count calls
// (-1: every call) after skip calls that behave normally. count 0 removes it.
CANLIB_API std::int32_t canSimFail(const char* entry, std::int32_t status, std::int32_t skip, std::int32_t count);

// While on, every call of the named entry point blocks (after its journal line)
// until it is switched off or the library is reset.
CANLIB_API std::int32_t canSimHang(const char* entry, std::int32_t on);
CANLIB_API std::int32_t canSimHungCalls(void);

// The receive event handed out from now on is broken: a descriptor that every
// wait reports as failed.
CANLIB_API void canSimSetBrokenEvent(std::int32_t on);

// A frame from outside onto the bus: every channel on the bus receives it and
// the bus's devices see it. Returns the number of channels that received it.
CANLIB_API std::int32_t canSimInject(std::int32_t id, const void* data, std::uint32_t dlc, std::uint32_t flags);

// Puts a device on the bus that answers every frame with identifier fromId by
// the same data under toId (until the next reset).
CANLIB_API void canSimAddEchoNode(std::int32_t fromId, std::int32_t toId);

// Frames that the channels wrote onto the bus, oldest first (at most 100000
// are kept). canOK with one frame taken, canERR_NOMSG when none.
CANLIB_API std::int32_t canSimTakeWritten(std::int32_t* id, void* data, std::uint32_t* dlc, std::uint32_t* flags);
CANLIB_API std::int32_t canSimWrittenCount(void);

// Handles open now; frames waiting in a handle's receive queue (-1 for no such handle).
CANLIB_API std::int32_t canSimOpenHandles(void);
CANLIB_API std::int32_t canSimPending(std::int32_t hnd);
