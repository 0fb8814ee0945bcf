#pragma once
// Request sequencer of the module protocol.
//
// Requests are queued and sent one per cycle; one is outstanding at a time
// until its answer or its time-out. Every accepted request gets a ticket, and
// an answer settles only the outstanding request: a request queued behind
// another one with the same command code is settled by its own answer, never
// by the earlier one's. The outcome per command code is that of the request
// queued last with that code.
//
// Time-outs run on the monotonic clock in whole seconds: a request is given
// up at the first Step at which more than its time-out has passed since its
// send second, that is 3 to 4 s after sending for the usual 3 s.

#include <cstdint>

#include "can/canfifo.h"
#include "measure/modproto.h"
#include "platform/wintypes.h"

// Outcome of a request and of a command code.
constexpr int CMD_PENDING = 0;
constexpr int CMD_ANSWERED = 1;
constexpr int CMD_TIMEOUT = -1;

struct CmdSlot {
  int status;     // outcome of the request queued last with this code
  DWORD nTicket;  // that request's ticket; 0 when it could not be queued
};

class CCmdSequencer {
 public:
  CCmdSequencer();

  // Queues command nCmd with the length-prefixed parameter block pParams
  // (count n, then n bytes; null for none). 1 queued; -1 refused: command
  // code 15 or more or more than 7 parameter bytes (no slot touched), or
  // queue full (the code's outcome becomes timed out). pTicket receives the
  // request's ticket, 0 when it was not queued.
  int Request(BYTE nCmd, const BYTE* pParams = nullptr, DWORD* pTicket = nullptr);

  // Once per cycle: ends the outstanding request when it is settled or timed
  // out, then hands out the next queued one (*pbSend 1, *pMsg filled) or
  // sets *pbSend to 0 and leaves *pMsg alone.
  void Step(BYTE* pbSend, CanMsg* pMsg);

  // Outcome of the request queued last with this code; -1 for a code of 15 or more.
  int GetSlotStatus(BYTE nCmd) const;

  // Outcome of one request by its ticket: 0 queued or outstanding, 1 answered,
  // -1 timed out, not queued or long forgotten.
  int GetRequestStatus(DWORD nTicket) const;

  // A received frame on the answer identifier.
  void Answer(const CanMsg& msg);

  // Nothing outstanding, queue cleared; dropped requests end as timed out.
  void Reset();

  // Queues a ready-made frame unchanged (its time field is its time-out in
  // seconds, 0 for none); no command slot follows it. Push result.
  int RequestMsg(const CanMsg& msg);

  // Identification bytes of the last valid identification answer; the third
  // is the module's new-data flag, which the poll step clears and reads.
  const BYTE* GetIdent() const { return m_Ident; }
  BYTE GetNewDataFlag() const { return m_Ident[IDENT_NEWDATA_INDEX]; }
  void SetNewDataFlag(BYTE bFlag) { m_Ident[IDENT_NEWDATA_INDEX] = bFlag; }

  BYTE IsBusy() const { return m_bBusy; }
  DWORD GetCurrentCmd() const { return m_nCurCmd; }
  int GetQueuedCount() const;

  static constexpr int kMaxParams = 7;

 private:
  // Outcomes of the recent tickets; more than the queue and the outstanding
  // request can hold, so no live ticket is ever overwritten.
  static constexpr DWORD kHistory = 256;
  struct TicketOutcome {
    DWORD nTicket;
    int status;
  };

  static std::int64_t NowSeconds();
  DWORD NextTicket();
  int Enqueue(const CanMsg& msg, DWORD* pTicket);
  void Settle(DWORD nTicket, int status);

  CmdSlot m_Slots[CMD_SLOTS];
  BYTE m_bBusy;
  DWORD m_nCurCmd;      // command code of the outstanding request
  CCmdFifo m_Fifo;
  std::int64_t m_nDeadline;  // monotonic second after which the outstanding request is given up
  BYTE m_bHasDeadline;       // 0: the outstanding request has no time-out
  BYTE m_Ident[IDENT_BYTES];

  DWORD m_nLastTicket;  // ticket of the request queued last
  DWORD m_nCurTicket;   // ticket of the request handed out last
  TicketOutcome m_History[kHistory];
};
