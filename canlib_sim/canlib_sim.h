#pragma once
// Test controls of the stand-in CAN library. The program never binds these;
// tests link the library and call them directly, as they may call the
// library's entry points (can/canlib_api.h, which the library implements).
//
// The library is built twice: libkelvix_canlib_sim.so exports all thirty
// entry points that the program binds, libkelvix_canlib_sim_linux.so only
// those that the vendor's Linux library exports and behaves as that library
// does (canlib_sim/simbus.h): the module's frames arrive a little after it
// sent them, notifications come from a thread of the library's own, once per
// frame, and a channel opened with canOPEN_EXCLUSIVE is refused to every
// other handle. Both export these controls.

// How long the vendor-Linux build's bus takes to carry a device's frame.
constexpr std::uint32_t kCanSimCarryDelayUs = 500;

#include <cstdint>

#include "can/canlib_api.h"

// What the library exports: the entry points and the test controls.
#if defined(__GNUC__)
#define CANLIB_API extern "C" __attribute__((visibility("default")))
#else
#define CANLIB_API extern "C"
#endif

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

// The bus clock, which stamps every frame delivered, reads ms from now on
// (until the next reset).
CANLIB_API void canSimSetBusTimeMs(unsigned long ms);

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

// Waits until every frame on its way over the bus has arrived and every
// notification due has been called: canOK, or canERR_TIMEOUT after timeoutMs.
// Nothing is ever on its way in the full build.
CANLIB_API std::int32_t canSimWaitBus(std::uint32_t timeoutMs);

// Handles open now; frames waiting in a handle's receive queue (-1 for no such handle).
CANLIB_API std::int32_t canSimOpenHandles(void);
CANLIB_API std::int32_t canSimPending(std::int32_t hnd);

// ---------------------------------------------------------------- simulated module
//
// One measuring module sits on the bus after every reset (canSimReset puts a
// new one there with the power-on state below). It answers request frames on
// identifier 100 at once, on the thread that wrote them (the CAN worker, or the
// caller of canSimInject): in the full build the answers wait in the channels'
// receive queues when canWrite returns, in the vendor-Linux build they are on
// their way (canSimWaitBus). Power-on state: interval 60 s, 3 averages, inputs 1
// to 4 switched on (5 and 6 are always measured), not measuring; every input
// has a Pt100 (R0 100 ohm) at 21.0, 21.5, ... 23.5 degC for inputs 1 to 6,
// drifting slowly by +-0.2 degC over 30 minutes; no fault.
//
// Clock: the module measures on its own millisecond clock. By default that is
// the real monotonic clock. canSimModuleUseManualClock(1) stops it at its
// current reading; from then on it moves only by canSimModuleAdvanceMs, which
// also takes the measurements and releases the delayed answers that fall due,
// before it returns. Tests that drive the program with the manual clock of
// platform/clock.h move both: platform::AdvanceClockMs(100);
// canSimModuleAdvanceMs(100). On the real clock, delayed frames go out with
// the next frame the module sees or the next module control after they fell due.
//
// Measuring: CTRL_START takes measurement 0 at once (counter 0) and measurement
// k at start + k x interval; only the latest set is kept, and the
// identification answer's new-data flag (data[5]) is 1 until it is fetched.
// A set holds one value per input that is present and switched on. CTRL_STOP
// ends measuring and keeps the last set. A new interval while measuring counts
// from the last measurement.
//
// Frames: identification answer [1, 0x4B, 0x58, 1, 4, new-data, measuring, 0];
// every other answer repeats the request's bytes and length. CMD_FETCH sends
// the header on 102 [counter (4 bytes), value count, interval, averages, 0],
// then one frame on 103 per value [input, sequence, value (2 bytes)], then the
// answer. CMD_BLOCK 1,1,n selects block n; CMD_BLOCK 3,1 sends it on 104 as
// frames [offset (2), up to 6 bytes] of length 2 + bytes, the end frame
// [0xFF, 0xFF, check value (2)], then the answer.

struct SimModuleState {
  std::uint64_t timeMs;         // the module's clock
  std::int32_t manualClock;     // 1 while it moves only by canSimModuleAdvanceMs
  std::int32_t present;
  std::int32_t silent;
  std::uint32_t interval;       // last interval byte received, in seconds (0 measures every second)
  std::uint32_t averages;
  std::int32_t measuring;       // 1 from CTRL_START until CTRL_STOP
  std::uint8_t inputsOn[4];     // last CMD_INPUTS
  std::int32_t selectedBlock;   // 1..4, 0 none
  std::uint32_t counter;        // measurement counter of the latest set
  std::int32_t newData;         // 1 while the latest set has not been fetched
  std::uint8_t setFlags[6];     // inputs in the latest set
  std::uint16_t setValues[6];   // their values in 1/100 ohm
  std::uint32_t requests;       // request frames acted on (identifier 100, length 1 or more)
  std::uint32_t ignored;        // request frames ignored while silent
  std::uint32_t commands[16];   // requests acted on by command code; 15 and above in [15]
  std::uint32_t starts;         // CTRL_START received
  std::uint32_t stops;          // CTRL_STOP received
  std::uint32_t measurements;   // sets measured since power-on (also those replaced unfetched)
  std::uint32_t fetches;        // value sets sent
  std::uint32_t blocksSent;     // block transfers sent
  std::uint32_t framesSent;     // frames put on the bus
  std::uint32_t framesWaiting;  // frames held back by the answer delay
};

// Off: no module on the bus (it sees and sends nothing; waiting frames are
// dropped). On again: the same module with its state. Default on.
CANLIB_API void canSimModuleSetPresent(std::int32_t on);

// The module's clock (see above).
CANLIB_API void canSimModuleUseManualClock(std::int32_t on);
CANLIB_API void canSimModuleAdvanceMs(std::uint32_t ms);  // switches to the manual clock
CANLIB_API std::uint64_t canSimModuleTimeMs(void);

// Input 1..6: sensor present (0: no value for it), base resistance R0 in ohm
// and temperature in degC; also ends a fixed resistance. -1 for a bad input or R0 <= 0.
CANLIB_API std::int32_t canSimModuleSetInput(std::int32_t input, std::int32_t present, double r0, double tempC);
// Input 1..6 reads this resistance in ohm (cut to 0 ... 655.35) until the next
// canSimModuleSetInput for it; -1 for a bad input.
CANLIB_API std::int32_t canSimModuleSetResistance(std::int32_t input, double ohm);
// Slow change of every input's temperature: amplitude in degC, period in
// seconds (0 amplitude or period: none).
CANLIB_API void canSimModuleSetDrift(double amplitudeC, std::uint32_t periodS);

// Faults, until switched off or reset.
CANLIB_API void canSimModuleSetSilent(std::int32_t on);          // requests neither acted on nor answered
CANLIB_API void canSimModuleSetAnswerDelay(std::uint32_t ms);    // every frame the module sends goes out ms later
CANLIB_API void canSimModuleSetWrongSignature(std::int32_t on);  // identification answer with 0x00, 0x00
CANLIB_API void canSimModuleSetBadCheck(std::uint32_t blockMask);     // bit n-1: block n with a wrong check value
CANLIB_API void canSimModuleSetNoEndMarker(std::uint32_t blockMask);  // bit n-1: block n without its end frame
CANLIB_API void canSimModuleSetWrongSequence(std::int32_t on);   // value frames carry the sequence + 1
// Each value set gets one more value frame with this input number (e.g. 0 or
// 7) and a value of 100.00 ohm; -1 off.
CANLIB_API void canSimModuleSetExtraInput(std::int32_t input);

// State and counters for assertions; -1 for a null pointer.
CANLIB_API std::int32_t canSimModuleGetState(SimModuleState* out);
// EEPROM block 1..4 (1 Config 54 bytes, 2 Hardware 68, 3 Work 31, 4 AnalogPt
// 108) as the module would send it now, check value included: its size, or
// -1 for another number or a buffer too small. Power-on contents: Config with
// byte size 54, the interval and, for every input, the averages last received
// (60 s and 3 until then); Hardware with byte size 68, serial number 4711,
// production date 0x20211105 and resistance references 100, 200 and 400 ohm
// (in 1/100 ohm); Work with program version 0x0104, bus code 4 and CAN
// identifier 100.
CANLIB_API std::int32_t canSimModuleGetBlock(std::int32_t block, void* buf, std::uint32_t size);
// Replaces the first size bytes of block 1..4 (the check value is computed
// when the block is sent): size, or -1.
CANLIB_API std::int32_t canSimModuleSetBlock(std::int32_t block, const void* data, std::uint32_t size);
