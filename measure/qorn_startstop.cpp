// Start and stop of the channels and of the module's measurement, and the
// trigger that times the module's start.

#include "measure/qorn_meas.h"
#include "platform/clock.h"
#include "tools_source/logfile.h"

namespace {

// Module inputs whose running state the inputs command carries.
constexpr int kInputFlags = 4;

struct TriggerEntry {
  const char* text;
  int mode;
};

const char kMsgStartLost[] =
    "Start der Messung vom Modul nicht beantwortet - wird wiederholt, bis dahin keine Messwerte";

constexpr TriggerEntry kTriggers[] = {
    {"Sofort", TRIGGER_NOW},
    {"Volle Sekunde", TRIGGER_SECOND},
    {"Volle Minute", TRIGGER_MINUTE},
};

}  // namespace

int CMeasure::StartStop() {
  if (m_ChanList.GetCount() == 0) return REPORT(-1, nullptr);

  m_nRunningChannels = 0;
  m_bFailedStartsOff = 0;
  const bool wasIdle = m_ChanList.CountRunning() == 0;
  m_nRunningChannels = m_ChanList.StartStopChannels(m_nInterval);
  m_bStatusChanged = 1;
  // A file closed at the stop may have failed at its last write; one still
  // being closed tells it through the cycle.
  CollectUntoldWriteFailures();

  if (m_nRunningChannels > 0) {
    m_bMeasuring = 1;
    BYTE inputs[1 + kInputFlags] = {kInputFlags};
    for (int p = 1; p <= kInputFlags; ++p) {
      const CMeasChan* pChan = m_ChanList.GetAt(p);
      inputs[p] = pChan != nullptr && pChan->IsRunning() ? 1 : 0;
    }
    m_CmdSeq.Request(CMD_INPUTS, inputs);
    // Further channels join a running measurement without a new start.
    if (wasIdle) {
      m_nTimeSyncState = TimeSyncState::kWaitTrigger;
      m_bStartIncomplete = 1;
    }
    return 1;
  }

  // The run is over: the module's silences and the gaps counted in it are
  // told now.
  ReportCountedFaults(platform::MonotonicMs());
  // Nothing runs that could wait for a start any more.
  m_bStartIncomplete = 0;
  m_bStartLossReported = 0;
  if (m_bConnectionOk) ShowConnected();
  if (m_bMeasuring) {
    m_nTimeSyncState = TimeSyncState::kSendStop;
    m_bMeasuring = 0;
  }
  return 2;
}

void CMeasure::TimeSyncStep() {
  switch (m_nTimeSyncState) {
    case TimeSyncState::kWaitTrigger: {
      // The module starts only at an interval it has confirmed, so that its
      // counter times every record from the first.
      if (!IsIntervalConfirmed()) break;
      SYSTEMTIME now{};
      GetSystemTime(&now);
      bool fire = true;
      // One cycle in every second falls into its first 100 ms, millisecond 0 included.
      if (m_nTriggerMode == TRIGGER_SECOND) fire = now.wMilliseconds < 100;
      if (m_nTriggerMode == TRIGGER_MINUTE) fire = now.wSecond == 0;
      if (fire) m_nTimeSyncState = TimeSyncState::kSendStart;
      break;
    }
    case TimeSyncState::kSendStart: {
      const BYTE start[] = {1, CTRL_START};
      m_CmdSeq.Request(CMD_CONTROL, start, &m_nTimeSyncTicket);
      m_nTimeSyncState = TimeSyncState::kWaitStart;
      break;
    }
    case TimeSyncState::kWaitStart: {
      // Until the module has confirmed its start no value is taken; a start
      // it missed is sent again once it answers again (see the poll step).
      const int status = m_CmdSeq.GetRequestStatus(m_nTimeSyncTicket);
      if (status == CMD_PENDING) break;
      m_nTimeSyncState = TimeSyncState::kIdle;
      if (status >= CMD_ANSWERED) {
        m_bStartIncomplete = 0;
        m_bStartLossReported = 0;
      } else if (!m_bStartLossReported) {
        m_bStartLossReported = 1;
        REPORT(-10, kMsgStartLost);
      }
      if (m_bConnectionOk) ShowConnected();
      break;
    }
    case TimeSyncState::kWaitStop:
      if (m_CmdSeq.GetRequestStatus(m_nTimeSyncTicket) != CMD_PENDING) m_nTimeSyncState = TimeSyncState::kIdle;
      break;
    case TimeSyncState::kSendStop: {
      const BYTE stop[] = {1, CTRL_STOP};
      m_CmdSeq.Request(CMD_CONTROL, stop, &m_nTimeSyncTicket);
      m_nTimeSyncState = TimeSyncState::kWaitStop;
      break;
    }
    case TimeSyncState::kIdle: break;
  }
}

int CMeasure::FillTriggerCombo(ITriggerCombo* pCombo) {
  if (pCombo == nullptr) return 0;
  pCombo->ResetContent();
  for (const TriggerEntry& entry : kTriggers) {
    const int index = pCombo->AddString(entry.text);
    if (index >= 0) pCombo->SetItemData(index, static_cast<DWORD>(entry.mode));
  }
  return 0;
}
