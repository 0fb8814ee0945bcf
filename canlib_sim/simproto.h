#pragma once
// The measuring module's side of its CAN protocol and the layout of its
// EEPROM blocks, as the module defines them. Deliberately not shared with the
// program: a test that runs the program against this module then holds the
// program's reading of the protocol against the module's, not against itself.

#include <cstdint>

namespace cansim::proto {

// Identifiers (standard frames).
constexpr std::int32_t kIdRequest = 100;      // requests to the module
constexpr std::int32_t kIdAnswer = 101;       // one answer per request, [0] its code
constexpr std::int32_t kIdValueHeader = 102;  // [0..3] measurement counter
constexpr std::int32_t kIdValue = 103;        // [0] input, [1] counter's low byte, [2..3] 1/100 ohm
constexpr std::int32_t kIdBlock = 104;        // [0..1] offset in the block, [2..7] block bytes

// Request codes (data[0]).
enum : std::uint8_t {
  kReqIdentify = 1,
  kReqControl = 4,   // [1] control code
  kReqFetch = 7,     // sends the latest value set
  kReqInputs = 12,   // [1..4] inputs 1 to 4 measured (non-zero) or not
  kReqBlock = 13,    // [1] block action
};

// Control codes (data[1] of kReqControl).
enum : std::uint8_t {
  kCtlStart = 1,
  kCtlStop = 3,
  kCtlInterval = 5,  // [2] interval in seconds
  kCtlAverages = 7,  // [2] averages per measurement
};

// Block actions (data[1] of kReqBlock): select [2] = 1, [3] block number;
// send [2] = 1, the selected block.
constexpr std::uint8_t kBlockSelect = 1;
constexpr std::uint8_t kBlockSend = 3;

// Identification answer: [0] kReqIdentify, [1..2] signature, [3..7]
// identification bytes, of which [5] says that an unfetched value set waits.
constexpr std::uint8_t kSignature[2] = {'K', 'X'};  // the module's choice; the program expects it
constexpr int kIdentNewDataByte = 5;

// Block transfer: frames of up to six bytes, then the end frame.
constexpr std::uint16_t kBlockEndOffset = 0xFFFF;
constexpr int kBlockChunk = 6;

// ---------------------------------------------------------------- EEPROM
//
// Four blocks, addressed by their number; each ends in the CRC-16 (reflected
// polynomial 0x1021, start 0xFFFF, no final XOR) of its other bytes,
// little-endian like every field. Offsets are within the block.

enum : int { kBlockConfig = 1, kBlockHardware = 2, kBlockWork = 3, kBlockAnalogPt = 4 };
constexpr int kBlockCount = 4;
constexpr int kBlockSize[kBlockCount + 1] = {0, 54, 68, 31, 108};  // by block number
constexpr int kLargestBlock = 108;
constexpr int kInputs = 6;

namespace config {
constexpr int kByteSize = 0;          // u16
constexpr int kFormat = 2;            // u16
constexpr int kInterval = 4;          // u8, seconds
constexpr int kRelayOn = 5;           // u8, 10 ms
constexpr int kRelayOff = 6;          // u8, 10 ms
constexpr int kRelayStable = 7;       // u8, 10 ms
constexpr int kVoltageStable = 8;     // u8, 10 ms
constexpr int kPt100Stable = 9;       // u8, 10 ms
constexpr int kMeasType = 10;         // u8 per input
constexpr int kGain = 16;             // u8 per input
constexpr int kRange = 22;            // u8 per input
constexpr int kAverages = 28;         // u8 per input
constexpr int kRelayCode = 34;        // u8 per input
constexpr int kRefLow = 40;           // u8 per input
constexpr int kRefHigh = 46;          // u8 per input
static_assert(kRefHigh + kInputs == kBlockSize[kBlockConfig] - 2);
}  // namespace config

namespace hardware {
constexpr int kByteSize = 0;          // u16
constexpr int kFormat = 2;            // u16
constexpr int kProgrammed = 4;        // u32, date as hex digits
constexpr int kSerial = 8;            // u16
constexpr int kProduced = 10;         // u32, date as hex digits
constexpr int kCardType = 18;         // u16 (14..17 reserved)
constexpr int kVersion = 20;          // u16
constexpr int kCode = 22;             // u16
constexpr int kOption = 24;           // u16
constexpr int kCalVoltage = 26;       // u32 x 7
constexpr int kCalVoltageCount = 7;
constexpr int kCalOhm = 54;           // u32 x 3, 1/100 ohm
constexpr int kCalOhmCount = 3;
static_assert(kCalVoltage + 4 * kCalVoltageCount == kCalOhm);
static_assert(kCalOhm + 4 * kCalOhmCount == kBlockSize[kBlockHardware] - 2);
}  // namespace hardware

namespace work {
constexpr int kProgVersion = 2;       // u16 (0..1 reserved)
constexpr int kBusCode = 4;           // u8
constexpr int kCanId = 5;             // u32, the identifier the module listens on
constexpr int kSpare = 9;             // 20 bytes
static_assert(kSpare + 20 == kBlockSize[kBlockWork] - 2);
}  // namespace work

}  // namespace cansim::proto
