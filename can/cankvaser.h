#pragma once
// The CAN driver object, its channel records and channels, and the worker
// threads that move frames between the library and the channel FIFOs.
//
// Threads and locks: everything here runs on the user-interface thread except
// the workers (one per started channel). g_csCanRx guards every receive FIFO,
// g_csCanTx every transmit FIFO; no thread holds both. The flags say whether a
// lock is in use: they are set by StartThread after the workers have started
// and cleared by StopThread after they have ended. The worker pushes received
// frames only while g_bCanRxLockInit is set. The logs have a lock of their own.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "can/canfifo.h"
#include "can/canlist.h"
#include "platform/sync.h"
#include "platform/wintypes.h"

// A window for the library's notifications; no caller gives one.
using HWND = void*;

class CCanKvaser;
class CCanKvaserChannel;

constexpr int kMaxCanChannels = 64;

extern std::mutex g_csCanTx;
extern std::atomic<int> g_bCanTxLockInit;
extern std::mutex g_csCanRx;
extern std::atomic<int> g_bCanRxLockInit;

// One record per library channel. The worker writes the atomic counters and
// flags; everything else belongs to the user-interface thread.
struct CanChannelInfo {
  int m_nChannel;           // record number, index + 1
  DWORD m_dwChannelCap;     // library item 1
  DWORD m_dwCardType;       // hardware type (item 4)
  DWORD m_dwCardNumber;     // from 0 (item 5)
  DWORD m_dwChanNoOnCard;   // from 0 (item 6)
  DWORD m_dwTransType;      // item 17
  DWORD m_dwTransCap;       // item 2
  std::uint64_t m_dwCardSerialNo;  // item 7, 8 bytes
  DWORD m_dwTransSerialNo;  // item 8
  BYTE m_bEnabled;          // set once the channel has been started
  std::atomic<BYTE> m_bThreadRunning;
  char m_szName[40];
  int m_nBitrate;  // bit/s the started channel is bound to; 0 = none
  std::atomic<int> m_nRxCount;      // frames read and offered to the receive FIFO
  std::atomic<int> m_nErrCount;     // read, status and write errors of the worker
  std::atomic<int> m_nRxDropCount;  // frames read but not kept (FIFO full, receive lock not in use)
  // Frames read that are not standard data frames (extended identifier,
  // remote request, error frame): another node's, never the module's answers.
  std::atomic<int> m_nRxForeignCount;
  CCanKvaserChannel* ptCanKvaserChannel;
  HANDLE m_pThread;     // the worker; signalled when it has ended
  HANDLE m_hStopEvent;  // auto-reset
  HANDLE m_hCanEvent;   // auto-reset; raised by the library's receive notification (can/canrxnotify.h)
  HANDLE m_hTxEvent;    // auto-reset
};

class CCanKvaserChannel {
 public:
  explicit CCanKvaserChannel(CCanKvaser* pParent);
  virtual ~CCanKvaserChannel();
  CCanKvaserChannel(const CCanKvaserChannel&) = delete;
  CCanKvaserChannel& operator=(const CCanKvaserChannel&) = delete;

  // 1 on the bus; -1 no parent, -3 bad index, -4..-7 a library call failed
  // (-4: the open, its status in m_nOpenStatus).
  int CanStart(HWND window, int index, int bitrate);
  // 0; -1 when leaving the bus or closing failed.
  int CanStop();
  // The library's status; -1 when not open, not on the bus or without handle.
  int Write(long id, const void* data, BYTE dlc, BYTE flags, DWORD timeoutMs);
  void UpdateStatusText();
  int GetHandle() const { return hnd; }
  // 0; -1 for a rate not in the bit-rate table (m_nBusParam unchanged).
  int SetBitrate(int bitrate);
  // Wakes the worker to drain the transmit FIFO.
  void KickTransmit();
  // -1 not open, 1 on the bus, 0 off the bus.
  int GetBusState() const;

  // Frame access for the user-interface thread, each under its lock.
  // PushTx: 1 queued, -1 dropped (transmit FIFO full, counted); wakes the worker.
  int PushTx(const CanMsg& msg);
  // 1 a frame was taken; 0 none waits.
  int PopRx(CanMsg* msg);
  int RxNotEmpty();

  int m_nChannel;
  int hnd;
  BYTE m_bOpen;
  BYTE m_bBusOn;
  int m_nBusParam;
  char m_szName[200];
  int m_nBitrate;
  CCanFifo m_RxFifo;
  CCanFifo m_TxFifo;
  int m_nUserValue;
  int m_nDriverType;  // -1 until CanStart reads it back
  std::string m_strStatus;
  CCanKvaser* m_pCanKvaser;
  std::atomic<int> m_nTxDropCount;  // frames refused by a full transmit FIFO
  int m_nOpenStatus;                // canOpenChannel's status when it failed; 0 none
  // Why the worker ended on its own: the failed read's status, kThreadWaitFailed, 0 none.
  static constexpr int kThreadWaitFailed = -1000;
  std::atomic<int> m_nThreadError;
};

class CCanKvaser {
 public:
  // Each log keeps its newest lines within this many bytes.
  static constexpr std::size_t kLogLimit = 32768;

  CCanKvaser();
  virtual ~CCanKvaser();
  CCanKvaser(const CCanKvaser&) = delete;
  CCanKvaser& operator=(const CCanKvaser&) = delete;

  virtual LPCSTR GetStateText(int state);
  virtual LPCSTR GetChannelName(int index, int kind);

  int CanOpen();
  int CanClose();
  int StartChannel(HWND window, LPCSTR name, LPCSTR bitrateText, int userValue);
  int StopChannel(LPCSTR name);
  int StartThread();
  int StopThread();
  int SetChannelBaud(int number, LPCSTR text);
  int FindChannelByName(LPCSTR name);
  int GetLastErrorText(std::string& out);
  void InitChannelRecords();
  void ExitChannels();

  int GetNumberOfChannels() const { return nNumberOfChannels; }
  int SetChannelEnabled(int number, BYTE flag);
  int Reinit();
  int WriteByName(LPCSTR name, long id, const void* data, BYTE dlc, BYTE flags);
  CCanKvaserChannel* GetChannelByName(LPCSTR name);

  // Texts for library codes.
  static std::string CanErrorText(int status);
  // What a failed canOpenChannel means for the user; "" when nothing more
  // than its code can be said.
  static LPCSTR OpenFailureText(int status, DWORD cardType);
  static LPCSTR HwTypeName(int code);
  static LPCSTR HwFamilyName(int code);
  static LPCSTR TransceiverName(int code);
  static void StatusFlagsText(int flags, std::string& out);

  // The logs: lines ending in "\n". Safe from any thread.
  std::string GetInfoLog() const;
  std::string GetErrorLog() const;
  void AddInfo(const std::string& line);
  void AddError(const std::string& line);

  int m_bLoaded;
  int nNumberOfChannels;
  char m_szText[200];
  char m_szDriverName[80];
  int m_nDllVersion;
  CanChannelInfo m_ChanInfo[kMaxCanChannels];

 private:
  // A failure that ends an operation: error log and last error text.
  void Fail(const std::string& line);
  void ClearLogs();
  // Stops record i's worker; 1 when it did not end within its wait.
  int StopWorker(int i);
  // The record that a channel name stands for: the first for no name, -1 for
  // a name that no record has.
  int RecordIndex(LPCSTR name);
  void ReleaseEvents(CanChannelInfo& rec);

  mutable std::mutex m_csLog;
  std::string m_strInfo;
  std::string m_strError;
  std::string m_strLastError;
};
