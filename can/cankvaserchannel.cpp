/*
 * Drives the library's channels. CCanKvaserChannel opens a channel, sets its bit rate and puts it
 * on the bus. CCanKvaser::StartThread gives each enabled record a stop event, a transmit event, a
 * receive event when the notification hook can be set, and one worker thread. The worker waits on
 * those events. On a receive event or a time-out it reads every waiting frame into the channel's
 * receive FIFO, and when PushTx raises the transmit event it writes out the transmit FIFO.
 * StopThread signals each worker and waits for it to end before closing its events and clearing
 * the lock flags.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "can/cankvaser.h"
#include "can/canlibload.h"
#include "can/canrxnotify.h"
#include "tools_source/strtools.h"

// Definitions of the locks and flags declared in the header; both flags start at 0, so the worker
// keeps no received frame until StartThread has run through every record.
std::mutex g_csCanTx;
std::atomic<int> g_bCanTxLockInit{0};
std::mutex g_csCanRx;
std::atomic<int> g_bCanRxLockInit{0};

namespace {

// With no receive event the worker polls at this rate, so frames wait at most about one second
// before they reach the receive FIFO.
constexpr DWORD kWorkerWaitMs = 1000;
// How long StopWorker waits before it logs a late stop; it then goes on waiting regardless.
constexpr DWORD kStopWaitMs = 3000;

// Debugging output, on when KELVIX_CAN_TRACE is set.
void Trace(const char* text) {
  // Read once, on the first call; setting the variable later in the run has no effect.
  static const bool on = std::getenv("KELVIX_CAN_TRACE") != nullptr;
  if (on) std::fprintf(stderr, "%s\n", text);
}

// The library calls back where the other platform posted a message to the
// window; the worker reads the frames all the same.
void NotifyWindow(canNotifyData*) {}

// Gives "" for a missing parent or an index outside the record array. Log lines can then use it
// while m_nChannel is still -1, as set by the constructor, or after a failed start.
LPCSTR RecordName(const CCanKvaser* parent, int index) {
  if (parent == nullptr || index < 0 || index >= kMaxCanChannels) return "";
  return parent->m_ChanInfo[index].m_szName;
}

}  // namespace

// ------------------------------------------------------------------ channel

CCanKvaserChannel::CCanKvaserChannel(CCanKvaser* pParent)
    : m_nChannel(-1),
      hnd(-1),
      m_bOpen(0),
      m_bBusOn(0),
      m_nBusParam(-2),
      m_nBitrate(500000),
      m_nUserValue(0),
      m_nDriverType(-1),
      m_pCanKvaser(pParent),
      m_nTxDropCount(0),
      m_nOpenStatus(0),
      m_nThreadError(0) {
  std::memset(m_szName, 0, sizeof m_szName);
}

CCanKvaserChannel::~CCanKvaserChannel() { CanStop(); }

// Linear search of g_CanBitrates. For a rate that has no entry, the previous code stays; before
// any match that is -2 from the constructor (canBITRATE_500K).
int CCanKvaserChannel::SetBitrate(int bitrate) {
  for (const CanBitrate& b : g_CanBitrates) {
    if (b.rate == bitrate) {
      m_nBusParam = b.code;
      return 0;
    }
  }
  return -1;
}

// Each stage is guarded by m_bOpen or m_bBusOn, so a repeated call after a failure reuses the
// handle it already opened. A failure after the open leaves the channel open.
int CCanKvaserChannel::CanStart(HWND window, int index, int bitrate) {
  CCanKvaser* parent = m_pCanKvaser;
  if (parent == nullptr) return -1;
  if (index < 0 || index >= parent->nNumberOfChannels) {
    parent->AddError(StrFormat("Kvaser Treiber Channel - CanStart - Channel ung\xFCltig : %d Range <0..%d>", index,
                               parent->nNumberOfChannels));
    return -3;
  }
  // Set before any library call, so that CanStop and KickTransmit find the record even if the
  // start fails later.
  m_nChannel = index;
  LPCSTR name = RecordName(parent, index);

  if (!m_bOpen) {
    // Exclusive, as the program has always opened it: no other program shares the channel meanwhile.
    const int h = g_CanlibProcs.canOpenChannel(index, canOPEN_EXCLUSIVE);
    if (h < 0) {
      m_nOpenStatus = h;
      std::string line = StrFormat("Kvaser Treiber Channel - %s - CanStart - Fehler canOpenChannel hnd: %d", name, h);
      const std::string why = CCanKvaser::OpenFailureText(h, parent->m_ChanInfo[index].m_dwCardType);
      if (!why.empty()) line += " - " + why;
      parent->AddError(line);
      return -4;
    }
    m_nOpenStatus = 0;
    hnd = h;
    m_bOpen = 1;
  }

  // The result is ignored: a bitrate missing from the table keeps the previous m_nBusParam, while
  // m_nBitrate still records the requested value.
  SetBitrate(bitrate);
  CopyFixedField(m_szName, sizeof m_szName, name);
  m_nBitrate = bitrate;

  int status = g_CanlibProcs.canSetBusParams(hnd, m_nBusParam, 0, 0, 0, 0, 0);
  if (status < 0) {
    parent->AddError(StrFormat("Kvaser Treiber Channel - %s - CanStart - Fehler canSetBusParams : %d Baudrate: %d", name,
                               status, m_nBusParam));
    return -5;
  }

  g_CanlibProcs.canSetBusOutputControl(hnd, canDRIVER_NORMAL);
  // The read-back starts from the current value, so if the library leaves mode untouched,
  // m_nDriverType keeps what it had; UpdateStatusText shows the result.
  unsigned int mode = static_cast<unsigned int>(m_nDriverType);
  g_CanlibProcs.canGetBusOutputControl(hnd, &mode);
  m_nDriverType = static_cast<int>(mode);

  if (!m_bBusOn) {
    status = g_CanlibProcs.canBusOn(hnd);
    if (status < 0) {
      parent->AddError(StrFormat("Kvaser Treiber Channel - %s - CanStart - Fehler canBusOn : %d", name, status));
      return -6;
    }
    m_bBusOn = 1;
  }

  // No caller passes a window, so this hook is normally skipped; StartThread later installs the
  // receive notification that the worker uses.
  if (window != nullptr) {
    status = g_CanlibProcs.canSetNotify(hnd, NotifyWindow, canNOTIFY_RX | canNOTIFY_TX | canNOTIFY_ERROR | canNOTIFY_STATUS,
                                        window);
    if (status < 0) {
      parent->AddError(StrFormat("Kvaser Treiber Channel - %s - CanStart - Fehler canSetNotify : %d", name, status));
      return -7;
    }
  }

  // Error counters are cleared only after both flushes succeed; the status of the clear itself is
  // ignored, since the Linux library answers it with canERR_PARAM.
  if (g_CanlibProcs.canIoCtl(hnd, canIOCTL_FLUSH_RX_BUFFER, nullptr, 0) >= 0 &&
      g_CanlibProcs.canIoCtl(hnd, canIOCTL_FLUSH_TX_BUFFER, nullptr, 0) >= 0) {
    g_CanlibProcs.canIoCtl(hnd, canIOCTL_CLEAR_ERROR_COUNTERS, nullptr, 0);
  }

  parent->AddInfo(StrFormat("Kvaser Treiber Channel - %s - CanStart OK - Hnd= %d", name, hnd));
  return 1;
}

// Takes the channel off the bus, then closes it. A failed canBusOff returns -1 before the close is
// tried, and the flag is already cleared.
int CCanKvaserChannel::CanStop() {
  // Without the library (never loaded, or already unloaded) there is nothing to call.
  if (g_CanlibProcs.canClose == nullptr) return 0;
  LPCSTR name = RecordName(m_pCanKvaser, m_nChannel);
  if (m_bBusOn && hnd >= 0) {
    if (g_CanlibProcs.canIoCtl(hnd, canIOCTL_FLUSH_RX_BUFFER, nullptr, 0) >= 0 &&
        g_CanlibProcs.canIoCtl(hnd, canIOCTL_FLUSH_TX_BUFFER, nullptr, 0) >= 0) {
      g_CanlibProcs.canIoCtl(hnd, canIOCTL_CLEAR_ERROR_COUNTERS, nullptr, 0);
    }
    m_bBusOn = 0;
    const int status = g_CanlibProcs.canBusOff(hnd);
    if (status < 0) {
      if (m_pCanKvaser != nullptr)
        m_pCanKvaser->AddError(StrFormat("Kvaser Treiber Channel - %s - CanStop - Fehler canBusOff : %d", name, status));
      return -1;
    }
  }
  if (m_bOpen && hnd >= 0) {
    m_bOpen = 0;
    const int status = g_CanlibProcs.canClose(hnd);
    if (status < 0) {
      if (m_pCanKvaser != nullptr)
        m_pCanKvaser->AddError(StrFormat("Kvaser Treiber Channel - %s - CanStop - Fehler canClose : %d", name, status));
      return -1;
    }
    // The handle is reset only after a successful close; after a failed one, m_bOpen is 0 but hnd
    // keeps its old value.
    hnd = -1;
  }
  return 0;
}

int CCanKvaserChannel::Write(long id, const void* data, BYTE dlc, BYTE flags, DWORD timeoutMs) {
  if (hnd < 0 || !m_bOpen || !m_bBusOn) return -1;
  // The library only reads the frame's bytes.
  void* msg = const_cast<void*>(data);
  // A time-out of 0 picks the non-waiting canWrite; DrainTx always takes this path.
  if (timeoutMs > 0) return g_CanlibProcs.canWriteWait(hnd, id, msg, dlc, flags, timeoutMs);
  return g_CanlibProcs.canWrite(hnd, id, msg, dlc, flags);
}

void CCanKvaserChannel::UpdateStatusText() {
  if (m_bOpen && m_bBusOn) {
    m_strStatus = "CAN ON Bus";
  } else if (m_bOpen) {
    m_strStatus = "CAN Off Bus";
  } else {
    m_strStatus = "CAN not initialized";
  }
  // The cases are canDRIVER_OFF, canDRIVER_SILENT and canDRIVER_SELFRECEPTION; canDRIVER_NORMAL
  // (4) and -1 (not yet read) add nothing.
  switch (m_nDriverType) {
    case 0: m_strStatus += " - Driver Off"; break;
    case 1: m_strStatus += " - Driver Silent"; break;
    case 8: m_strStatus += " - Driver SelfRecept"; break;
    default: break;
  }
  const int threadError = m_nThreadError.load();
  if (threadError == kThreadWaitFailed) {
    m_strStatus += " - Thread stopped: wait failed";
  } else if (threadError != 0) {
    m_strStatus += StrFormat(" - Thread stopped: canRead stat= %d", threadError);
  }
}

void CCanKvaserChannel::KickTransmit() {
  if (m_pCanKvaser == nullptr || m_nChannel < 0 || m_nChannel >= kMaxCanChannels) return;
  // The transmit event is null while no worker runs; the frame then stays in the FIFO until a
  // worker drains it.
  HANDLE tx = m_pCanKvaser->m_ChanInfo[m_nChannel].m_hTxEvent;
  if (tx != nullptr) SetEvent(tx);
}

int CCanKvaserChannel::GetBusState() const {
  if (!m_bOpen) return -1;
  return m_bBusOn ? 1 : 0;
}

int CCanKvaserChannel::PushTx(const CanMsg& msg) {
  int result;
  {
    std::lock_guard<std::mutex> lock(g_csCanTx);
    result = m_TxFifo.Push(&msg);
  }
  // Counted outside the lock because the counter is atomic. The worker is woken even when the push
  // was dropped.
  if (result < 0) ++m_nTxDropCount;
  KickTransmit();
  return result;
}

int CCanKvaserChannel::PopRx(CanMsg* msg) {
  std::lock_guard<std::mutex> lock(g_csCanRx);
  return m_RxFifo.Pop(msg);
}

int CCanKvaserChannel::RxNotEmpty() {
  std::lock_guard<std::mutex> lock(g_csCanRx);
  return m_RxFifo.NotEmpty();
}

// ------------------------------------------------------------------ worker

namespace {

// Moves every frame that the library holds into the receive FIFO; false after a read error.
bool ReadAll(CanChannelInfo& rec, CCanKvaserChannel& ch, CCanKvaser& parent, int handle) {
  for (;;) {
    long id = 0;
    unsigned int dlc = 0;
    unsigned int flags = 0;
    unsigned long time = 0;
    CanMsg msg{};
    // Called until the library answers canERR_NOMSG, so one wake-up empties the library's queue,
    // not just one frame.
    const int status = g_CanlibProcs.canRead(handle, &id, msg.data, &dlc, &flags, &time);
    if (status == canERR_NOMSG) return true;
    if (status != canOK) {
      parent.AddError(StrFormat("Error in Thread - canRead - stat= %d - ", status) + CCanKvaser::CanErrorText(status));
      ++rec.m_nErrCount;
      ch.m_nThreadError = status;
      return false;
    }
    // A CAN identifier has 29 bits; the record keeps the time stamp's low 32.
    msg.id = static_cast<std::int32_t>(id);
    msg.dlc = dlc;
    msg.flags = flags;
    msg.time = static_cast<DWORD>(time);
    // The foreign counter is reset at each worker start, so only the first such frame of a run is
    // logged; KvaserCanThread logs the total when the run ends.
    if ((flags & (canMSG_RTR | canMSG_EXT | canMSG_ERROR_FRAME)) != 0) {
      // Another node's frame, whatever its identifier: the module sends standard data frames only.
      if (++rec.m_nRxForeignCount == 1)
        parent.AddInfo(StrFormat("Kvaser Treiber Thread - %s - Rahmen ignoriert (kein Standard-Datenrahmen): "
                                 "Id=%ld Flags=0x%X",
                                 rec.m_szName, id, flags));
      continue;
    }
    // The acquire pairs with StartThread's release store, so frames are only queued once every
    // record's worker has been started.
    if (g_bCanRxLockInit.load(std::memory_order_acquire) == 1) {
      int pushed;
      {
        std::lock_guard<std::mutex> lock(g_csCanRx);
        // Counted before the push, so m_nRxCount includes frames that the full FIFO then refuses;
        // those also show in m_nRxDropCount.
        ++rec.m_nRxCount;
        pushed = ch.m_RxFifo.Push(&msg);
      }
      if (pushed < 0) ++rec.m_nRxDropCount;
    } else {
      ++rec.m_nRxDropCount;
    }
  }
}

void ReadStatus(CanChannelInfo& rec, CCanKvaser& parent, int handle) {
  unsigned long flags = 0;
  const int status = g_CanlibProcs.canReadStatus(handle, &flags);
  if (status != 0) {
    parent.AddError(StrFormat("Error in Thread - canReadStatus - stat= %d - ", status) +
                    CCanKvaser::CanErrorText(status));
    ++rec.m_nErrCount;
  }
}

void DrainTx(CanChannelInfo& rec, CCanKvaserChannel& ch, CCanKvaser& parent) {
  // Holds g_csCanTx for the whole drain, including each library write, so PushTx blocks until the
  // FIFO is empty.
  std::lock_guard<std::mutex> lock(g_csCanTx);
  CanMsg msg;
  while (ch.m_TxFifo.NotEmpty()) {
    ch.m_TxFifo.Pop(&msg);
    // Always flags 0 and no time-out: frames go out as standard data frames through canWrite, and
    // any flags stored in the FIFO are not passed on.
    const int status = ch.Write(msg.id, msg.data, static_cast<BYTE>(msg.dlc & 0xFF), 0, 0);
    if (status < 0) {
      parent.AddError(StrFormat("Error in Thread - canWrite - stat= %d - ", status) + CCanKvaser::CanErrorText(status));
      ++rec.m_nErrCount;
    }
  }
}

// The worker's loop: it waits for the first of its stop event, its receive
// event (raised on the library's notification that frames arrived) and its
// transmit event, in this order, at most kWorkerWaitMs. Without a receive
// event it reads on every time-out.
void RunWorker(CanChannelInfo& rec, CCanKvaserChannel& ch, CCanKvaser& parent, int handle) {
  // Index 0 is always the stop event and the transmit event is always last. With a receive event
  // the order is stop 0, receive 1, transmit 2; without one it is stop 0, transmit 1. The wait
  // reports the lowest signalled index, so a stop wins over pending traffic.
  HANDLE events[3];
  DWORD count = 0;
  events[count++] = rec.m_hStopEvent;
  const bool withRx = rec.m_hCanEvent != nullptr;
  if (withRx) events[count++] = rec.m_hCanEvent;
  events[count++] = rec.m_hTxEvent;
  for (;;) {
    const DWORD r = WaitForMultipleObjects(count, events, FALSE, kWorkerWaitMs);
    if (r == WAIT_OBJECT_0) return;
    if (r == WAIT_OBJECT_0 + count - 1) {
      DrainTx(rec, ch, parent);
    } else if (r == WAIT_TIMEOUT || (withRx && r == WAIT_OBJECT_0 + 1)) {
      const bool ok = ReadAll(rec, ch, parent, handle);
      ReadStatus(rec, parent, handle);
      // The status is read even after a failed read, before the worker ends; a status error alone
      // does not end the loop.
      if (!ok) return;
    } else {
      parent.AddError("Error in Thread - WaitForMultipleObjects failed - thread stopped");
      ++rec.m_nErrCount;
      ch.m_nThreadError = CCanKvaserChannel::kThreadWaitFailed;
      return;
    }
  }
}

UINT KvaserCanThread(void* pParam) {
  // pParam is the record's address in m_ChanInfo, which StartThread passes; the record outlives
  // the thread because StopWorker waits for it to end.
  auto* rec = static_cast<CanChannelInfo*>(pParam);
  Trace("Kvaser CAN Thread gestartet");
  CCanKvaserChannel* ch = rec != nullptr ? rec->ptCanKvaserChannel : nullptr;
  if (ch == nullptr || ch->m_pCanKvaser == nullptr) {
    Trace("CAN Thread Fehler");
  } else {
    CCanKvaser& parent = *ch->m_pCanKvaser;
    // Counters and the reason of an earlier ending belong to this run.
    rec->m_nRxCount = 0;
    rec->m_nErrCount = 0;
    rec->m_nRxDropCount = 0;
    rec->m_nRxForeignCount = 0;
    ch->m_nThreadError = 0;
    // Cleared again at the end on both paths, including when the channel pointer is missing.
    rec->m_bThreadRunning = 1;
    const std::string onBus = StrFormat("Kvaser Treiber Thread - %s - ON Bus", rec->m_szName);
    parent.AddInfo(onBus);
    Trace(onBus.c_str());

    // The handle is read once; CanStop closing the channel while this runs is not seen here.
    RunWorker(*rec, *ch, parent, ch->GetHandle());

    if (const int foreign = rec->m_nRxForeignCount.load(); foreign != 0)
      parent.AddInfo(StrFormat("Kvaser Treiber Thread - %s - Rahmen ignoriert (kein Standard-Datenrahmen): %d",
                               rec->m_szName, foreign));

    const std::string offBus = StrFormat("Kvaser Treiber Thread - %s - OFF Bus", rec->m_szName);
    parent.AddInfo(offBus);
    Trace(offBus.c_str());
  }
  Trace("Kvaser CAN Thread beendet");
  if (rec != nullptr) rec->m_bThreadRunning = 0;
  return 0;
}

}  // namespace

// ------------------------------------------------------------------ start and stop of the workers

void CCanKvaser::ReleaseEvents(CanChannelInfo& rec) {
  // The notification is switched off (flags 0) before the receive event is closed, so the library
  // is no longer told to call back for this channel.
  if (rec.m_hCanEvent != nullptr && rec.ptCanKvaserChannel != nullptr && g_CanlibProcs.canSetNotify != nullptr)
    g_CanlibProcs.canSetNotify(rec.ptCanKvaserChannel->GetHandle(), canrx::OnNotify, 0, nullptr);
  canrx::CloseReceiveEvent(rec.m_hCanEvent);
  rec.m_hCanEvent = nullptr;
  for (HANDLE* h : {&rec.m_hStopEvent, &rec.m_hTxEvent}) {
    if (*h != nullptr) CloseHandle(*h);
    *h = nullptr;
  }
}

int CCanKvaser::StartThread() {
  for (int i = 0; i < nNumberOfChannels; ++i) {
    CanChannelInfo& rec = m_ChanInfo[i];
    // Records that already have a worker are skipped, so a second call only starts the ones still
    // missing.
    if (!rec.m_bEnabled || rec.m_pThread != nullptr) continue;
    rec.m_hCanEvent = nullptr;

    rec.m_hStopEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (rec.m_hStopEvent == nullptr) {
      Fail(StrFormat("Kvaser Treiber - StartThread - %s - Fehler CreateEvent", rec.m_szName));
      return -2;
    }
    // The new events are auto-reset and start unsignalled; the resets do not change that.
    ResetEvent(rec.m_hStopEvent);
    rec.m_hTxEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (rec.m_hTxEvent == nullptr) {
      ReleaseEvents(rec);
      Fail(StrFormat("Kvaser Treiber - StartThread - %s - Fehler CreateEvent", rec.m_szName));
      return -2;
    }
    ResetEvent(rec.m_hTxEvent);

    // The library tells of arriving frames by calling back; the call raises
    // the worker's receive event.
    if (rec.ptCanKvaserChannel != nullptr) {
      rec.m_hCanEvent = canrx::CreateReceiveEvent();
      if (rec.m_hCanEvent == nullptr) {
        ReleaseEvents(rec);
        Fail(StrFormat("Kvaser Treiber - StartThread - %s - Fehler CreateEvent", rec.m_szName));
        return -2;
      }
      const int status =
          g_CanlibProcs.canSetNotify(rec.ptCanKvaserChannel->GetHandle(), canrx::OnNotify, canNOTIFY_RX, nullptr);
      // A failed hook is not fatal: the worker then runs without a receive event and reads on each
      // time-out.
      if (status < 0) {
        AddError(StrFormat("Kvaser Treiber - StartThread - %s - Fehler canSetNotify: %d", rec.m_szName, status));
        canrx::CloseReceiveEvent(rec.m_hCanEvent);
        rec.m_hCanEvent = nullptr;
      }
    } else {
      AddError(StrFormat("Kvaser Treiber - StartThread - %s - Fehler ptCanKvaserChannel Null", rec.m_szName));
    }

    // A failure returns before the lock flags are set. Workers already started for earlier records
    // keep running, and their received frames are dropped until a later call sets the flags.
    rec.m_pThread = platform::BeginThread(KvaserCanThread, &rec);
    if (rec.m_pThread == nullptr) {
      ReleaseEvents(rec);
      Fail(StrFormat("Kvaser Treiber - StartThread - %s - Fehler AfxBeginThread", rec.m_szName));
      return -4;
    }
  }
  g_bCanTxLockInit.store(1, std::memory_order_release);
  g_bCanRxLockInit.store(1, std::memory_order_release);
  return 0;
}

int CCanKvaser::StopWorker(int i) {
  CanChannelInfo& rec = m_ChanInfo[i];
  int late = 0;
  if (rec.m_pThread == nullptr) return 0;
  // A worker that already ended, for example after a read error, is not signalled; its handle and
  // events are released straight away.
  if (WaitForSingleObject(rec.m_pThread, 0) != WAIT_OBJECT_0) {
    SetEvent(rec.m_hStopEvent);
    const DWORD r = WaitForSingleObject(rec.m_pThread, kStopWaitMs);
    if (r != WAIT_OBJECT_0) {
      AddError(StrFormat("Kvaser Treiber - StopThread - %s - Fehler WaitForSingleObject %d", rec.m_szName,
                         static_cast<int>(r)));
      late = 1;
      // Nothing the worker uses may go before it has ended: wait on.
      if (WaitForSingleObject(rec.m_pThread, INFINITE) != WAIT_OBJECT_0) {
        while (!platform::GetThreadResult(rec.m_pThread, nullptr))
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }
  CloseHandle(rec.m_pThread);
  rec.m_pThread = nullptr;
  // Runs only after the worker has ended, so it never closes an event the worker is waiting on.
  ReleaseEvents(rec);
  return late;
}

int CCanKvaser::StopThread() {
  int late = 0;
  for (int i = 0; i < nNumberOfChannels; ++i) {
    CanChannelInfo& rec = m_ChanInfo[i];
    // Sums the late stops; the result counts workers that took longer than kStopWaitMs.
    if (rec.m_bEnabled && rec.m_pThread != nullptr && rec.m_hStopEvent != nullptr) late += StopWorker(i);
  }
  // Cleared only after all workers have ended, so no worker is still pushing when the receive flag
  // drops.
  if (g_bCanTxLockInit.load() != 0) g_bCanTxLockInit.store(0, std::memory_order_release);
  if (g_bCanRxLockInit.load() != 0) g_bCanRxLockInit.store(0, std::memory_order_release);
  return late;
}
