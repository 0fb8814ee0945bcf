#include "measure/cmdsequencer.h"

#include <cstring>

#include "platform/clock.h"

namespace {

// The ticket after t; 0 stays free to mean "no request".
DWORD Following(DWORD t) { return t + 1 == 0 ? 1 : t + 1; }

}  // namespace

CCmdSequencer::CCmdSequencer()
    : m_Slots{},
      m_bBusy(0),
      m_nCurCmd(0),
      m_nDeadline(0),
      m_bHasDeadline(0),
      m_Ident{},
      m_nLastTicket(0),
      m_nCurTicket(0),
      m_History{} {
  Reset();
}

std::int64_t CCmdSequencer::NowSeconds() {
  const std::int64_t ms = platform::MonotonicMs();
  // Floor, also for a clock that reads below zero.
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

DWORD CCmdSequencer::NextTicket() {
  m_nLastTicket = Following(m_nLastTicket);
  TicketOutcome& h = m_History[m_nLastTicket % kHistory];
  h.nTicket = m_nLastTicket;
  h.status = CMD_PENDING;
  return m_nLastTicket;
}

void CCmdSequencer::Settle(DWORD nTicket, int status) {
  if (nTicket == 0) return;
  TicketOutcome& h = m_History[nTicket % kHistory];
  if (h.nTicket != nTicket || h.status != CMD_PENDING) return;
  h.status = status;
  for (CmdSlot& slot : m_Slots) {
    if (slot.nTicket == nTicket) slot.status = status;
  }
}

int CCmdSequencer::Enqueue(const CanMsg& msg, DWORD* pTicket) {
  if (pTicket) *pTicket = 0;
  if (m_Fifo.Push(&msg) < 0) return -1;
  const DWORD t = NextTicket();
  if (pTicket) *pTicket = t;
  return 1;
}

int CCmdSequencer::Request(BYTE nCmd, const BYTE* pParams, DWORD* pTicket) {
  if (pTicket) *pTicket = 0;
  const int nParams = pParams ? pParams[0] : 0;
  if (nCmd >= CMD_SLOTS || nParams > kMaxParams) return -1;

  CanMsg msg{};
  msg.id = CANID_REQUEST;
  msg.data[0] = nCmd;
  if (nParams > 0) std::memcpy(&msg.data[1], &pParams[1], static_cast<size_t>(nParams));
  msg.dlc = static_cast<DWORD>(1 + nParams);
  msg.time = REQUEST_TIMEOUT_S;

  DWORD t = 0;
  if (Enqueue(msg, &t) < 0) {
    // Lost: the code must not wait for it, nor be settled by an earlier request's answer.
    m_Slots[nCmd].status = CMD_TIMEOUT;
    m_Slots[nCmd].nTicket = 0;
    return -1;
  }
  m_Slots[nCmd].status = CMD_PENDING;
  m_Slots[nCmd].nTicket = t;
  if (pTicket) *pTicket = t;
  return 1;
}

int CCmdSequencer::RequestMsg(const CanMsg& msg) { return Enqueue(msg, nullptr); }

void CCmdSequencer::Step(BYTE* pbSend, CanMsg* pMsg) {
  *pbSend = 0;
  if (m_bBusy) {
    if (GetRequestStatus(m_nCurTicket) >= CMD_ANSWERED) {
      m_bBusy = 0;
    } else if (!m_bHasDeadline) {
      // A request without a time-out ends here; an answer after this settles nothing.
      Settle(m_nCurTicket, CMD_TIMEOUT);
      m_bBusy = 0;
    } else if (NowSeconds() > m_nDeadline) {
      Settle(m_nCurTicket, CMD_TIMEOUT);
      m_bBusy = 0;
    }
  }
  if (m_bBusy || !m_Fifo.NotEmpty()) return;

  CanMsg msg{};
  m_Fifo.Pop(&msg);
  m_nCurTicket = Following(m_nCurTicket);
  m_nCurCmd = msg.data[0];
  m_bBusy = 1;
  m_bHasDeadline = msg.time != 0 ? 1 : 0;
  m_nDeadline = m_bHasDeadline ? NowSeconds() + msg.time : 0;
  *pMsg = msg;
  *pbSend = 1;
}

int CCmdSequencer::GetSlotStatus(BYTE nCmd) const {
  if (nCmd >= CMD_SLOTS) return CMD_TIMEOUT;
  return m_Slots[nCmd].status;
}

int CCmdSequencer::GetRequestStatus(DWORD nTicket) const {
  if (nTicket == 0) return CMD_TIMEOUT;
  const TicketOutcome& h = m_History[nTicket % kHistory];
  return h.nTicket == nTicket ? h.status : CMD_TIMEOUT;
}

void CCmdSequencer::Answer(const CanMsg& msg) {
  if (msg.dlc < 1) return;
  const BYTE nCmd = msg.data[0];
  if (nCmd >= CMD_SLOTS) return;
  // Only the outstanding request is settled, and only once.
  if (!m_bBusy || nCmd != m_nCurCmd || GetRequestStatus(m_nCurTicket) != CMD_PENDING) return;
  Settle(m_nCurTicket, CMD_ANSWERED);

  if (nCmd == CMD_IDENT && msg.dlc == IDENT_ANSWER_LEN && msg.data[1] == MODULE_SIGNATURE_1 &&
      msg.data[2] == MODULE_SIGNATURE_2) {
    std::memcpy(m_Ident, &msg.data[3], IDENT_BYTES);
  }
}

void CCmdSequencer::Reset() {
  if (m_bBusy) Settle(m_nCurTicket, CMD_TIMEOUT);
  while (m_nCurTicket != m_nLastTicket) {
    m_nCurTicket = Following(m_nCurTicket);
    Settle(m_nCurTicket, CMD_TIMEOUT);
  }
  m_Fifo.Clear();
  m_bBusy = 0;
  m_nCurCmd = 0;
  m_nDeadline = 0;
  m_bHasDeadline = 0;
}

int CCmdSequencer::GetQueuedCount() const {
  return (static_cast<int>(m_Fifo.m_nHead) - static_cast<int>(m_Fifo.m_nTail) + static_cast<int>(CCmdFifo::kSlots)) %
         static_cast<int>(CCmdFifo::kSlots);
}
