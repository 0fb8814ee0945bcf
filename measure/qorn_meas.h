#pragma once
// The measurement controller: holds the measurement setup and the channels of
// the configuration file, opens the CAN connection, runs the module protocol
// over its request sequencer in a 100 ms cycle (connect, parameter download,
// EEPROM read, start and stop, poll and fetch), hands the measured values to
// the running channels and raises the flags that the view polls.
//
// Everything here runs on the user-interface thread; beside it run only the
// CAN worker of the open channel, reached through the channel's FIFOs under
// their locks, and the record writer, which the channels hand their records.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "can/canfifo.h"
#include "can/cankvaser.h"
#include "measure/cmdsequencer.h"
#include "measure/eeprom.h"
#include "measure/modproto.h"
#include "measure/qorn_measchanlist.h"
#include "measure/recordwriter.h"
#include "platform/wintypes.h"
#include "tools_source/crctools.h"
#include "tools_source/recurringfault.h"

// Module inputs, numbered 1..MEAS_INPUTS.
constexpr int MEAS_INPUTS = 6;

// The measuring interval that the module can take (it receives one byte).
constexpr int MEAS_INTERVAL_MIN = 1;
constexpr int MEAS_INTERVAL_MAX = 255;
// Averages per measurement that the module can take (one byte) and the
// setup dialog accepts.
constexpr int MEAS_AVERAGE_MIN = 1;
constexpr int MEAS_AVERAGE_MAX = 255;
// Channel sections read from the configuration file at most.
constexpr int MEAS_MAX_CHANNELS = 200;

// Moments at which the module's measurement starts.
constexpr int TRIGGER_NOW = 0;
constexpr int TRIGGER_SECOND = 1;
constexpr int TRIGGER_MINUTE = 2;

// Cycles of the measurement cycle in one second.
constexpr int MEAS_CYCLES_PER_SECOND = 10;
// Polls are at most this many cycles apart, and at most half the measuring
// interval, counted from the start of one poll to the start of the next.
constexpr int MEAS_POLL_CYCLES = 10;
// Received frames handled per cycle at most.
constexpr int MEAS_FRAMES_PER_CYCLE = 10;
// The program's end waits at most this long for the data files' last records.
constexpr int MEAS_END_WAIT_MS = 10000;
// A block read gives up after this long without a block frame.
constexpr std::int64_t MEAS_BLOCK_IDLE_MS = 10000;
// A data file whose write has not come back for this long, and for two
// measuring intervals at least, shows that its disk does not answer.
constexpr std::chrono::milliseconds MEAS_WRITE_HUNG_BOUND{10000};

// The combo box of the trigger modes, as the setup dialog offers it; the
// window code adapts its own control.
class ITriggerCombo {
 public:
  virtual void ResetContent() = 0;
  // Position of the new entry.
  virtual int AddString(const char* text) = 0;
  virtual void SetItemData(int index, DWORD data) = 0;

 protected:
  ~ITriggerCombo() = default;
};

class CMeasure : public CErrorString, public CMeasChanOwner {
 public:
  // Where request frames go while no CAN channel is open (tests stand a
  // module there). Without channel and sink a frame is dropped, and its
  // request times out like an unanswered one.
  using SendSink = std::function<void(const CanMsg&)>;

  CMeasure();
  // Deletes the channels first: each closes its file once its records are on disk.
  virtual ~CMeasure();
  CMeasure(const CMeasure&) = delete;
  CMeasure& operator=(const CMeasure&) = delete;

  void SetDefaults();

  // Reads the configuration file and opens the CAN connection. 1 success;
  // -1 second call; -2 configuration error (strMsg gets the headline and the
  // cause); otherwise OpenCan's result. Every failure leaves its cause in the
  // collected texts. The cycle may run whatever the result.
  int Init(std::string& strMsg, LPCSTR path);
  // Closes the CAN connection: CloseCan's result, 0 when not initialised.
  // First every data file is closed once the records handed to its writer are
  // on disk, waiting MEAS_END_WAIT_MS at most; then every count of a fault
  // that kept coming back goes into the report file, and one more line names
  // the files that were not closed by then. The program's end line follows.
  int Exit();
  // 1 open; 0 open already; -1 library, -2 channel, -5 worker failed (the CAN
  // layer's text is collected).
  int OpenCan();
  // 1 closed; 0 was not open. Returns only once the worker has ended.
  int CloseCan();

  // One 100 ms step: at most 10 received frames, at most one request sent,
  // then the connect step, or (connected) the EEPROM read, time sync,
  // parameter download and poll. strMsg is left as it is.
  void Cycle(std::string& strMsg, BYTE bConnectPermission);
  void Cycle(BYTE bConnectPermission);

  // Applies the channels' on flags: 1 channels run, 2 none runs, -1 no channel.
  int StartStop();
  // The three trigger entries; 0.
  int FillTriggerCombo(ITriggerCombo* pCombo);

  int IsMeasuring() const { return m_bMeasuring; }
  int CountRunning() { return m_ChanList.CountRunning(); }
  // Running channels whose data file can no longer be written.
  int CountWriteFailures() const;
  // Channels whose data file's disk does not answer (and has not failed):
  // running ones, and stopped ones whose file is not closed yet.
  int CountWriteHangs() const;
  // Channels whose data file's disk answers again, but has not yet kept pace
  // for long (see CDataFile::IsWriteLate): running ones, and stopped ones
  // whose file is not closed yet.
  int CountWriteLate() const;
  // How long a write must be out before its file shows as hung:
  // MEAS_WRITE_HUNG_BOUND and two measuring intervals at least, or what a
  // test set (none: that rule again).
  std::chrono::milliseconds GetWriteHungBound() const;
  void SetWriteHungBound(std::optional<std::chrono::milliseconds> bound) { m_WriteHungBound = bound; }
  // The message that names the channels whose data file failed since the
  // last call and why, once; "" when none failed. The cycle takes the
  // writer's failures at its start and raises the status flag for them.
  std::string TakeWriteFailureMessage();

  // Configuration file, read once and whole. ReadConfig: 0 read; -1 no path;
  // -2 file not found; -3 interval missing or out of range, error value
  // unusable, or no channel; -4 the file cannot be read (a folder, a pipe, no
  // permission). WriteConfig (into m_szConfigFile, replaced whole in one
  // step): 0 written; -1 no path or a channel missing; -2 a key could not be
  // written (the others are). Failures of a read are collected as texts.
  int ReadConfig(LPCSTR path);
  int WriteConfig();
  // The path WriteConfig writes to (at most MAX_PATH - 1 characters taken).
  void SetConfigFile(LPCSTR path);
  LPCSTR GetConfigFile() const { return m_szConfigFile; }
  // The text of the last configuration error.
  const std::string& GetMessageText() const { return m_strMessage; }

  // Autosave: minutes and a countdown in seconds.
  void SetAutosaveInterval(int minutes);
  // 1 when the countdown, one second a call, reaches 0 (it then restarts);
  // else 0, also while the countdown is 0.
  int AutosaveTick();

  // An error value is taken only when its "%f" text reads back as the same
  // number: finite, no longer than a read of the key takes, and without more
  // decimals than the text keeps. SetErrorValue: 0 taken, -1 refused (report
  // line, the value stays).
  static bool IsErrorValueStorable(double value);
  // What a read of the file accepts: finite and no longer than a read takes
  // (a hand-written value with more decimals is used as it stands).
  static bool IsErrorValueReadable(double value);
  int SetErrorValue(double value);

  // CMeasChanOwner: the temperature recorded when a conversion fails.
  double GetErrorValue() const override { return m_dErrorValue; }
  // CMeasChanOwner: the running channels write through this controller's writer.
  CRecordWriter* GetRecordWriter() override { return &m_RecordWriter; }

  // Sending: into the open channel's transmit FIFO; without a channel to the
  // send sink when one is set, else dropped.
  void SetSendSink(SendSink sink) { m_SendSink = std::move(sink); }
  void SendCanMsg(const CanMsg& msg);
  // One send step of the cycle: hands at most one queued request to
  // SendCanMsg; 1 when one went out, else 0.
  int SendStep();

  // Receiving: a frame taken from the receive FIFO, dispatched by identifier.
  void OnCanMsg(const CanMsg& msg);
  void OnValueHeader(const CanMsg& msg);
  void OnValue(const CanMsg& msg);
  void OnBlockData(const CanMsg& msg);

  // EEPROM block transfer: block number 1..4 -> 1, anything else -> 0.
  int RequestBlock(int nBlockNo);
  BYTE IsBlockDone() const { return m_bBlockDone; }
  BYTE IsBlockRunning() const { return m_bBlockRunning; }

  // Value block of the last value header.
  DWORD GetCounter() const { return m_Values.nCounter; }
  BYTE GetSequence() const { return m_nSequence; }
  BYTE GetInputFlag(int nInput) const;  // 1..6; 0 otherwise
  WORD GetValue(int nInput) const;      // 1..6, 1/100 ohm; 0 otherwise

  // The states of the cycle's steps. Connecting: leave to connect, the
  // module's identification, the stop of a measurement it may still run.
  enum class ConnectState {
    kIdle = 0,
    kWaitPermission = 1,
    kSendIdent = 2,
    kWaitIdent = 3,
    kSendStop = 4,
    kWaitStop = 5,
    kDone = 6,
  };
  enum class MainState { kConnecting = 0, kConnected = 1 };
  // The parameter download: interval, then averages.
  enum class ParamState { kIdle = 0, kSendInterval = 1, kWaitInterval = 2, kSendAverage = 3, kWaitAverage = 4 };
  // The module's start at the trigger, and its stop.
  enum class TimeSyncState {
    kIdle = 0,
    kWaitTrigger = 1,
    kSendStart = 2,
    kWaitStart = 3,
    kSendStop = 10,
    kWaitStop = 11,
  };
  // The poll: a period's wait, the identification whose answer says whether
  // a value set waits, and the fetch of that set.
  enum class PollState { kWaitPeriod = 1, kSendIdent = 2, kWaitIdent = 3, kFetch = 5 };
  enum class FetchState { kSendFetch = 1, kWaitFetch = 2 };
  // The EEPROM read: state 2k - 1 asks for the k-th block, 2k waits for it.
  static constexpr int kBlockReadIdle = 0;
  static constexpr int kBlockReadFirst = 1;
  static constexpr int kBlockReadLast = 8;

  // State of the steps, for the tests and the CAN dialog.
  int GetConnectState() const { return static_cast<int>(m_nConnectState); }
  int GetMainState() const { return static_cast<int>(m_nMainState); }
  int GetParamState() const { return static_cast<int>(m_nParamState); }
  int GetBlockReadState() const { return m_nBlockReadState; }
  int GetTimeSyncState() const { return static_cast<int>(m_nTimeSyncState); }
  int GetPollState() const { return static_cast<int>(m_nPollState); }
  // Cycles from one poll's identification request to the next: short enough
  // that every value set is fetched before the module measures the next.
  int GetPollPeriod() const;
  // A parameter download went unanswered and is to be sent again.
  BYTE IsParamIncomplete() const { return m_bParamIncomplete; }
  // Channels run but the module has not confirmed the start of its
  // measurement: no value is taken until it has; a start that went unanswered
  // is sent again once the module answers.
  BYTE IsStartIncomplete() const { return m_bStartIncomplete; }
  // The module has confirmed the configured measuring interval: only then do
  // its counters make record times, and only then is its measurement started.
  bool IsIntervalConfirmed() const { return m_nConfirmedInterval != 0 && m_nConfirmedInterval == m_nInterval; }
  BYTE IsInitialized() const { return m_bInitialized; }
  BYTE IsCanOpen() const { return m_bCanOpen; }
  const std::string& GetCanErrorText() const { return m_strCanError; }

  // Every configured channel, in the order of the channel sections.
  CMeasChanList m_ChanList;

  // Flags that the view tests and clears after every cycle.
  BYTE m_bNewValues = 0;         // values were distributed
  BYTE m_bStartTimeWritten = 0;  // a channel received its first value
  BYTE m_bListChanged = 0;       // raised by the view only
  BYTE m_bStatusChanged = 0;     // connection or running state changed
  // Shown by the view.
  int m_nRunningChannels = 0;     // after the last start/stop
  std::string m_strConnection;  // "---", "Verbindung OK" or "Keine Verbindung"
  BYTE m_bConnectionOk = 0;       // the last identification was answered
  BYTE m_bMeasurementOn = 0;      // the view's own
  int m_nTriggerMode = TRIGGER_NOW;  // TRIGGER_...
  BYTE m_bParamDownload = 0;      // request to send interval and averages

  // The CAN driver object and the open channel (null while none is open).
  CCanKvaser m_Can;
  CCanKvaserChannel* m_pChannel = nullptr;

  // Measurement setup (configuration file and setup dialog).
  DWORD m_nInterval;         // measuring interval in seconds
  double m_dErrorValue;      // temperature of a failed conversion
  int m_nAutosaveMinutes;    // stored only; nothing saves on this interval
  std::string m_strInterface;  // CAN channel name
  std::string m_strBaudrate;   // CAN bit-rate text
  BYTE m_nAverageCount;      // averages per measurement sent to the module

  // Writes the data files of the running channels away from the cycle.
  CRecordWriter m_RecordWriter;

  // Request sequencer and EEPROM image; the hardware dialog borrows the image.
  CCmdSequencer m_CmdSeq;
  std::unique_ptr<CEepromImage> m_pEeprom;
  BYTE m_bReadEeprom;  // request to read the EEPROM image

 protected:
  struct ValueBlock {
    DWORD nCounter;
    BYTE bInputFlag[MEAS_INPUTS];
    WORD nValue[MEAS_INPUTS];  // 1/100 ohm
  };

  // Value block, replaced by every value header.
  ValueBlock m_Values;
  BYTE m_nSequence;  // low byte of the last header's counter

  // EEPROM block transfer.
  WORD m_nBlockCrc;         // check value computed at the last end marker
  BYTE* m_pBlockTarget;     // the block being received, inside *m_pEeprom
  BYTE m_bBlockRunning;     // a block transfer is under way
  WORD m_nBlockLen;
  BYTE m_bBlockDone;
  int m_nBlockNo;           // request number of the block being received

  SendSink m_SendSink;

  // The steps of the cycle, one state per call.
  void ConnectStep(BYTE bConnectPermission);
  void ParamStep();
  void BlockReadStep();
  // A block of the EEPROM read may be asked for now without holding up a
  // value set that the poll has to fetch.
  bool RoomForBlock() const;
  // The interval the module measures at, in cycles.
  int IntervalCycles() const;
  void TimeSyncStep();
  void PollStep();
  void FetchValuesStep();
  // The counter of a value set about to be taken: false for one taken
  // already; sets skipped since the last one are reported.
  bool CheckCounter(DWORD counter);
  // Value sets from first to last were not fetched: a line of its own, or
  // counted for the hour's summary (see CRecurringFault).
  void NoteMissedSets(DWORD first, DWORD last);
  // The summary of the missed sets counted since the last one, when any.
  void ReportMissedSets();
  // The end of a run: the module's silences and the missed sets counted
  // since their last summaries.
  void ReportCountedFaults(std::int64_t nowMs);
  // The module's silences while channels run, and the summaries that are due.
  void WatchRecurringFaults();
  void ReportModuleNews(const std::vector<CRecurringOutage::News>& news);
  // The connection text while the module answers.
  void ShowConnected();
  void DistributeValues();
  void WriteRecords();
  // Takes the record writer's failures into the channels, and adds the
  // channels that have newly failed to the message for the view.
  void TakeWriteFailures();
  // The channels for which `which` holds.
  int CountChannels(const std::function<bool(const CMeasChan&)>& which) const;
  // Marks the files whose writes have been out too long, and those whose
  // writes came back; the view shows either change.
  void TakeWriteHangs();
  void CollectUntoldWriteFailures();
  // The block under way has shown no sign for MEAS_BLOCK_IDLE_MS.
  bool BlockIdleTooLong();
  // Collects the CAN layer's last error text.
  void CollectCanError();

  BYTE m_bInitialized = 0;
  ConnectState m_nConnectState = ConnectState::kIdle;
  MainState m_nMainState = MainState::kConnecting;
  int m_bMeasuring = 0;
  ParamState m_nParamState = ParamState::kIdle;
  int m_bCanOpen = 0;
  std::string m_strCanError;
  PollState m_nPollState = PollState::kWaitPeriod;
  int m_nPollCounter = 0;
  FetchState m_nFetchState = FetchState::kSendFetch;
  TimeSyncState m_nTimeSyncState = TimeSyncState::kIdle;
  int m_nBlockReadState = kBlockReadIdle;

  // Each wait looks at its own request, so that two steps that use the same
  // command code never settle each other.
  DWORD m_nConnectTicket = 0;
  DWORD m_nParamTicket = 0;
  BYTE m_bParamIncomplete = 0;     // the last download did not complete; repeated once the module answers
  BYTE m_bParamLossReported = 0;   // its loss has been reported (once until a download completes)
  DWORD m_nSentInterval = 0;       // the interval byte of the download under way
  DWORD m_nConfirmedInterval = 0;  // the interval the module last confirmed; 0 none
  DWORD m_nTimeSyncTicket = 0;
  BYTE m_bStartIncomplete = 0;     // channels wait for the module's confirmed start
  BYTE m_bStartLossReported = 0;   // its loss has been reported (once until a start completes or the channels stop)
  DWORD m_nPollTicket = 0;
  DWORD m_nFetchTicket = 0;
  DWORD m_nBlockTicket = 0;         // the block's send request
  std::int64_t m_nBlockIdleSince = 0;  // monotonic ms of the last sign of the block
  BYTE m_bValuesFresh = 0;  // a header came since the values were last distributed
  BYTE m_bCounterKnown = 0; // a set of the module's current run has been taken
  DWORD m_nLastCounter = 0; // the counter of that set
  int m_nCyclesSinceSet = 0; // poll steps since a set was last taken
  // Faults that can come back all through a long run, for the report file.
  CRecurringOutage m_ModuleSilences;  // the module does not answer while channels run
  std::int64_t m_nLastAnswerMs = 0;   // monotonic ms of the module's last answer to an identification
  CRecurringFault m_MissedSets;       // gaps in the module's counter
  DWORD m_nMissedValues = 0;          // in the gaps counted since the last summary
  DWORD m_nMissedFirst = 0;           // the last of them: its first and last counter
  DWORD m_nMissedLast = 0;

  std::string m_strWriteFailures;  // the view's message, see TakeWriteFailureMessage
  BYTE m_bFailedStartsOff = 0;     // a channel whose header failed waits for StartStop
  std::optional<std::chrono::milliseconds> m_WriteHungBound;  // see GetWriteHungBound
  int m_nAutosaveCountdown;      // seconds
  std::string m_strMessage;      // last configuration error
  char m_szConfigFile[MAX_PATH];  // the file WriteConfig writes
};

// The program's one controller.
extern CMeasure g_Measure;
