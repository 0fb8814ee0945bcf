#pragma once
// CAN frame record and the bounded ring FIFO of frames.
//
// The FIFO has no lock of its own: its users hold the receive or transmit lock
// around every call. One slot always stays free, so a FIFO of N slots holds at
// most N - 1 frames; a push into a full FIFO drops the frame.

#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

#pragma pack(push, 1)
struct CanMsg {
  std::int32_t id;     // CAN identifier
  BYTE data[8];        // payload; the first dlc bytes count
  DWORD dlc;           // data length code; frames go out with its low 8 bits
  DWORD flags;         // message flags of a received frame
  DWORD time;          // time stamp of a received frame; answer time-out (s) in the request queue
};
#pragma pack(pop)

static_assert(sizeof(CanMsg) == 24, "CanMsg is copied as a 24-byte block");
static_assert(offsetof(CanMsg, id) == 0);
static_assert(offsetof(CanMsg, data) == 4);
static_assert(offsetof(CanMsg, dlc) == 12);
static_assert(offsetof(CanMsg, flags) == 16);
static_assert(offsetof(CanMsg, time) == 20);

template <unsigned Slots>
class CRingFifo {
  static_assert(Slots >= 2 && Slots <= 65535, "indices are 16-bit");

 public:
  static constexpr unsigned kSlots = Slots;

  CRingFifo() { Clear(); }
  ~CRingFifo() = default;

  // 1 accepted; -1 full (the frame is dropped, the FIFO unchanged).
  int Push(const CanMsg* pMsg) {
    WORD nNext = static_cast<WORD>(m_nHead + 1);
    if (nNext >= Slots) nNext = 0;
    if (nNext == m_nTail) return -1;
    ++m_nPushCount;
    m_Slots[nNext] = *pMsg;
    m_nHead = nNext;
    return 1;
  }

  // 1 a frame was copied out; 0 empty (pMsg untouched).
  int Pop(CanMsg* pMsg) {
    if (m_nTail == m_nHead) return 0;
    WORD nNext = static_cast<WORD>(m_nTail + 1);
    if (nNext >= Slots) nNext = 0;
    m_nTail = nNext;
    *pMsg = m_Slots[m_nTail];
    return 1;
  }

  int NotEmpty() const { return m_nTail != m_nHead ? 1 : 0; }

  void Clear() {
    m_nHead = 0;
    m_nTail = 0;
    m_nPushCount = 0;
    for (CanMsg& slot : m_Slots) slot = CanMsg{};
  }

  WORD m_nHead;        // slot written last
  WORD m_nTail;        // slot read last; never in use
  WORD m_nPushCount;   // frames accepted, wrapping at 65536
  CanMsg m_Slots[Slots];
};

using CCanFifo = CRingFifo<1000>;
using CCmdFifo = CRingFifo<100>;
