#pragma once
// Identifiers, command codes and fixed bytes of the CAN protocol with the
// measuring module. Header only, so that a simulated module can share it.

#include <cstdint>

// Identifiers (standard frames).
constexpr std::int32_t CANID_REQUEST = 100;       // system to module: [0] command, [1..] parameters
constexpr std::int32_t CANID_ANSWER = 101;        // [0] command code answered
constexpr std::int32_t CANID_VALUE_HEADER = 102;  // [0..3] measurement counter
constexpr std::int32_t CANID_VALUE = 103;         // [0] input 1..6, [1] sequence, [2..3] 1/100 ohm
constexpr std::int32_t CANID_BLOCK = 104;         // [0..1] offset or 0xFFFF, [2..7] block bytes

// Command codes (data[0] of a request). Status slots exist for codes below CMD_SLOTS.
constexpr std::uint8_t CMD_IDENT = 1;
constexpr std::uint8_t CMD_CONTROL = 4;
constexpr std::uint8_t CMD_FETCH = 7;
constexpr std::uint8_t CMD_INPUTS = 12;
constexpr std::uint8_t CMD_BLOCK = 13;
constexpr int CMD_SLOTS = 15;

// Sub-codes of CMD_CONTROL.
constexpr std::uint8_t CTRL_START = 1;
constexpr std::uint8_t CTRL_STOP = 3;
constexpr std::uint8_t CTRL_INTERVAL = 5;  // + interval in seconds (low byte)
constexpr std::uint8_t CTRL_AVERAGE = 7;   // + averages per measurement

// The module's two fixed signature bytes in data[1] and data[2] of the
// identification answer, and the place of its new-data flag.
constexpr std::uint8_t MODULE_SIGNATURE_1 = 0x4B;  // 'K'
constexpr std::uint8_t MODULE_SIGNATURE_2 = 0x58;  // 'X'
constexpr int IDENT_ANSWER_LEN = 8;
constexpr int IDENT_BYTES = 5;           // data[3..7] of the identification answer
constexpr int IDENT_NEWDATA_INDEX = 2;   // data[5]: non-zero while an unfetched value set waits

// Block offset of the end frame of an EEPROM block transfer.
constexpr std::uint16_t BLOCK_END_MARKER = 0xFFFF;
// Block-data bytes per frame on CANID_BLOCK.
constexpr int BLOCK_BYTES_PER_FRAME = 6;

// Answer time-out of a request, in whole seconds.
constexpr std::uint32_t REQUEST_TIMEOUT_S = 3;
