#include "measure/qorn_meas.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/ini.h"
#include "tools_source/filetools.h"
#include "tools_source/logfile.h"
#include "tools_source/strtools.h"

namespace {

constexpr char kSectionCan[] = "CAN";
constexpr char kSectionMeasure[] = "Measure";
constexpr char kDefaultBaudrate[] = "125kBaud";
constexpr double kDefaultErrorValue = -99.99;
// Id of the configuration errors in the collected texts.
constexpr int kConfigErrorId = 203;

const char kMsgNoPath[] =
    "Filename f\xFC"
    "r Konfigurationsfile ung\xFC"
    "ltig";
const char kMsgNotFound[] = "Konfigurationsfile %s nicht gefunden";
const char kMsgEntryMissing[] =
    "Eintrag f\xFC"
    "r Messung %s nicht vorhanden";
const char kMsgEntryInvalid[] =
    "Eintrag f\xFC"
    "r Messung %s ung\xFC"
    "ltig: %s (erlaubt %d bis %d)";
const char kMsgValueInvalid[] =
    "Eintrag f\xFC"
    "r Messung %s ung\xFC"
    "ltig: %s";
const char kMsgUnreadable[] = "Konfigurationsfile %s %s";
const char kMsgNoChannels[] =
    "Keine Eintr\xE4"
    "ge f\xFC"
    "r Messkan\xE4"
    "le vorhanden";
const char kMsgWriteFailed[] = "Konfigurationsfile %s konnte nicht geschrieben werden";
const char kMsgAlreadyInit[] = "Messung wurde bereits initialisiert!";
const char kMsgConfigHeadline[] = "Fehler bei Lesen der Hardware- und Messkanal- Parameter";
const char kMsgDetail[] = "Detail: %s";
const char kMsgCanFailed[] = "CAN Verbindung konnte nicht ge\xF6"
    "ffnet werden";
const char kMsgThreadsLeft[] = "CAN Verbindung schlie\xDF" "en - %d CAN Thread(s) nicht rechtzeitig beendet";
const char kMsgChannelNotStopped[] = "CAN Verbindung schlie\xDF" "en - CAN Kanal <%s> nicht gestoppt (Fehler %d)";
const char kMsgChannelMissing[] =
    "Messkanal %d fehlt in der Liste - Konfigurationsfile %s nicht vollst\xE4ndig geschrieben";

std::string LastCanErrorText(CCanKvaser& can) {
  std::string text;
  can.GetLastErrorText(text);
  return text;
}
const char kMsgBlockGivenUp[] = "EEPROM Block %d: keine Daten seit %d s - Lesen abgebrochen";

// The missed sets' line: their number is that of each channel that ran
// then, as each of their files lacks them. With gaps > 0 the summary of that
// many further gaps, the last of them from first to last.
std::string MissedSetsText(DWORD values, DWORD gaps, DWORD first, DWORD last) {
  std::string text = values == 1 ? std::string("1 Messwert") : StrFormat("%u Messwerte", static_cast<unsigned>(values));
  text += " je Kanal ";
  if (gaps > 0) {
    text += gaps == 1 ? std::string("in 1 weiteren L\xFC" "cke")
                      : StrFormat("in %u weiteren L\xFC" "cken", static_cast<unsigned>(gaps));
    text += " (zuletzt ";
  } else {
    text += "(";
  }
  text += first == last ? StrFormat("Z\xE4hler %u)", static_cast<unsigned>(first))
                        : StrFormat("Z\xE4hler %u bis %u)", static_cast<unsigned>(first), static_cast<unsigned>(last));
  text += values == 1 ? " nicht vom Modul abgeholt - fehlt in den Datenfiles"
                      : " nicht vom Modul abgeholt - fehlen in den Datenfiles";
  return text;
}
const char kMsgModuleSilent[] = "Modul antwortet nicht seit %d s - Messwerte fehlen, bis es wieder antwortet";
const char kMsgModuleAnswers[] = "Modul antwortet wieder nach %d s";
const char kMsgModuleSilences[] = "Modul %d mal ohne Antwort (l\xE4ngste %d s)";
const char kMsgModuleSilencesAndSilent[] = "Modul %d mal ohne Antwort (l\xE4ngste %d s) und antwortet nicht seit %d s";
const char kMsgParamLost[] =
    "Parameter-Download (Messintervall %u s) vom Modul nicht beantwortet - wird wiederholt";

const char kMsgFilesLeft[] =
    "Programm Ende - Datenfiles nicht rechtzeitig geschlossen, letzte Messwerte fehlen evtl.: %s";

const char kMsgWriteFailure[] =
    "Messkanal <%s> - Schreibfehler im Datenfile <%s>: %s\nDas Datenfile enth\xE4lt %u Messwerte, weitere Werte "
    "dieses Kanals werden nicht gespeichert!";

const char kConnectionNone[] = "---";
const char kConnectionOk[] = "Verbindung OK";
const char kConnectionLost[] = "Keine Verbindung";
const char kConnectionNotStarted[] = "Modul nicht gestartet";

// The order in which the EEPROM blocks are read.
constexpr int kBlockOrder[4] = {EEP_BLOCK_CONFIG, EEP_BLOCK_HARDWARE, EEP_BLOCK_ANALOGPT, EEP_BLOCK_WORK};

// Cycles that a block transfer holds the requests behind it at most: its two
// requests and up to 20 frames at 10 a cycle. And the cycles from a poll's
// identification to its fetch.
constexpr int kBlockCycles = 5;
constexpr int kFetchCycles = 2;

std::string ChannelSection(int number) { return "Channel-" + IntText(number); }

}  // namespace

CMeasure::CMeasure()
    : m_nInterval(60),
      m_dErrorValue(kDefaultErrorValue),
      m_nAutosaveMinutes(10),
      m_nAverageCount(3),
      m_bReadEeprom(0),
      m_Values{},
      m_nSequence(0),
      m_nBlockCrc(0),
      m_pBlockTarget(nullptr),
      m_bBlockRunning(0),
      m_nBlockLen(0),
      m_bBlockDone(0),
      m_nBlockNo(0),
      m_nAutosaveCountdown(600),
      m_szConfigFile{} {
  SetDefaults();
}

CMeasure::~CMeasure() { m_ChanList.DeleteAll(); }

void CMeasure::SetDefaults() {
  m_ChanList.SetOwner(this);
  m_nInterval = 60;
  m_nAverageCount = 3;
  SetAutosaveInterval(10);
  m_dErrorValue = kDefaultErrorValue;
  m_strInterface = "0";
  m_strBaudrate = kDefaultBaudrate;
  m_strMessage.clear();
  std::memset(m_szConfigFile, 0, sizeof m_szConfigFile);
  m_bReadEeprom = 0;
  m_Values = ValueBlock{};
  m_nSequence = 0;
  m_pBlockTarget = nullptr;
  m_bBlockRunning = 0;
  m_nBlockLen = 0;
  m_bBlockDone = 0;
  m_nBlockNo = 0;

  m_bInitialized = 0;
  m_nConnectState = ConnectState::kIdle;
  m_nMainState = MainState::kConnecting;
  m_bMeasuring = 0;
  m_bParamDownload = 0;
  m_bNewValues = 0;
  m_bStatusChanged = 0;
  m_bStartTimeWritten = 0;
  m_bListChanged = 0;
  m_nBlockReadState = kBlockReadIdle;
  m_nParamState = ParamState::kIdle;
  m_nTimeSyncState = TimeSyncState::kIdle;
  m_nTriggerMode = TRIGGER_NOW;
  m_nRunningChannels = 0;
  m_bConnectionOk = 0;
  m_bMeasurementOn = 0;
  m_strConnection = kConnectionNone;
  m_bCanOpen = 0;
  m_pChannel = nullptr;
  m_nPollState = PollState::kWaitPeriod;
  m_nPollCounter = 0;
  m_nFetchState = FetchState::kSendFetch;
  m_bValuesFresh = 0;
  m_bCounterKnown = 0;
  m_nLastCounter = 0;
  m_nCyclesSinceSet = 0;
  m_bParamIncomplete = 0;
  m_bParamLossReported = 0;
  m_bStartIncomplete = 0;
  m_bStartLossReported = 0;
  m_nSentInterval = 0;
  m_nConfirmedInterval = 0;
  m_strWriteFailures.clear();
  m_bFailedStartsOff = 0;
  m_WriteHungBound.reset();
  m_ModuleSilences = CRecurringOutage();
  m_nLastAnswerMs = 0;
  m_MissedSets = CRecurringFault();
  m_nMissedValues = 0;
  m_nMissedFirst = 0;
  m_nMissedLast = 0;
  // The hardware dialog may hold the image: keep the object, clear its bytes.
  if (m_pEeprom) {
    m_pEeprom->Clear();
  } else {
    m_pEeprom = std::make_unique<CEepromImage>();
  }
}

// ---- Start, end and the CAN connection ----

int CMeasure::Init(std::string& strMsg, LPCSTR path) {
  if (m_bInitialized) {
    m_strMessage = kMsgAlreadyInit;
    strMsg += m_strMessage;
    return REPORT(-1, kMsgAlreadyInit);
  }
  SetConfigFile(path);
  if (ReadConfig(path) < 0) {
    // The cause stays collected as well, for the view's message.
    strMsg = std::string(kMsgConfigHeadline) + " - " + StrFormat(kMsgDetail, m_strMessage.c_str());
    return -2;
  }
  m_nConnectState = ConnectState::kWaitPermission;
  m_bInitialized = 1;
  m_nMainState = MainState::kConnecting;
  m_bConnectionOk = 0;
  return OpenCan();
}

int CMeasure::Exit() {
  // A file whose disk does not answer is left to its writer: the end must come.
  const std::vector<std::string> left = m_RecordWriter.CloseAll(std::chrono::milliseconds(MEAS_END_WAIT_MS));
  // What was counted of the faults that kept coming back is not lost with the
  // run: the files' hangs, also of a file whose disk is slow still, the
  // module's silences and the values it was not asked for in time.
  const std::int64_t now = platform::MonotonicMs();
  for (int i = 1; i <= m_ChanList.GetCount(); ++i) {
    if (CMeasChan* pChan = m_ChanList.GetAt(i)) pChan->FinishAtEnd(now, GetWriteHungBound());
  }
  ReportCountedFaults(now);
  if (!left.empty()) {
    std::string names;
    for (const std::string& name : left) names += (names.empty() ? "" : ", ") + name;
    REPORT(-12, StrFormat(kMsgFilesLeft, names.c_str()).c_str());
  }
  if (!m_bInitialized) return 0;
  m_bInitialized = 0;
  return CloseCan();
}

void CMeasure::CollectCanError() {
  m_Can.GetLastErrorText(m_strCanError);
}

int CMeasure::OpenCan() {
  if (m_bCanOpen) return 0;
  m_bCanOpen = 1;

  // The CAN layer's text is taken before closing again, which could replace it.
  auto fail = [this](int code, int line) {
    CollectCanError();
    CloseCan();
    if (m_strCanError.empty()) {
      Add(kMsgCanFailed, 0, code);
    } else {
      Add(m_strCanError.c_str());
    }
    const std::string text = m_strCanError.empty() ? kMsgCanFailed : std::string(kMsgCanFailed) + " - " + m_strCanError;
    return g_LogFile.Report(code, text.c_str(), line, __FILE__, FALSE, FALSE);
  };

  if (m_Can.CanOpen() < 0) return fail(-1, __LINE__);
  const int index = m_Can.StartChannel(nullptr, m_strInterface.c_str(), m_strBaudrate.c_str(), 1);
  if (index < 0 || index >= kMaxCanChannels) {
    m_pChannel = nullptr;
    return fail(-2, __LINE__);
  }
  m_pChannel = m_Can.m_ChanInfo[index].ptCanKvaserChannel;
  if (m_Can.StartThread() < 0) return fail(-5, __LINE__);
  return 1;
}

int CMeasure::CloseCan() {
  if (!m_bCanOpen) return 0;
  // The CAN layer returns from here only once every worker has ended, also
  // one that overran its wait: only then may its channel and the library go.
  if (const int left = m_Can.StopThread(); left != 0) REPORT(-3, StrFormat(kMsgThreadsLeft, left).c_str());
  if (m_pChannel != nullptr) {
    m_pChannel = nullptr;
    if (const int rc = m_Can.StopChannel(m_strInterface.c_str()); rc < 0) {
      REPORT(-4, StrFormat(kMsgChannelNotStopped, m_strInterface.c_str(), rc).c_str());
    }
  }
  if (m_Can.CanClose() < 0) REPORT(-7, LastCanErrorText(m_Can).c_str());
  m_bCanOpen = 0;
  return 1;
}

void CMeasure::SendCanMsg(const CanMsg& msg) {
  if (m_pChannel != nullptr) {
    // Under the transmit lock; a full FIFO drops the frame, and the request times out.
    m_pChannel->PushTx(msg);
    return;
  }
  if (m_SendSink) m_SendSink(msg);
}

int CMeasure::SendStep() {
  BYTE bSend = 0;
  CanMsg msg{};
  m_CmdSeq.Step(&bSend, &msg);
  if (!bSend) return 0;
  SendCanMsg(msg);
  return 1;
}

void CMeasure::OnCanMsg(const CanMsg& msg) {
  if (msg.dlc == 0) return;
  switch (msg.id) {
    case CANID_ANSWER: m_CmdSeq.Answer(msg); break;
    case CANID_VALUE_HEADER: OnValueHeader(msg); break;
    case CANID_VALUE: OnValue(msg); break;
    case CANID_BLOCK: OnBlockData(msg); break;
    default: break;
  }
}

void CMeasure::OnValueHeader(const CanMsg& msg) {
  if (msg.dlc < 4) return;  // no whole counter
  m_Values = ValueBlock{};
  m_bValuesFresh = 1;
  m_Values.nCounter = static_cast<DWORD>(msg.data[0]) | (static_cast<DWORD>(msg.data[1]) << 8) |
                      (static_cast<DWORD>(msg.data[2]) << 16) | (static_cast<DWORD>(msg.data[3]) << 24);
  m_nSequence = msg.data[0];
}

void CMeasure::OnValue(const CanMsg& msg) {
  if (msg.dlc < 4) return;  // no whole value
  const int nInput = msg.data[0];
  if (msg.data[1] != m_nSequence || nInput < 1 || nInput > MEAS_INPUTS) return;
  m_Values.bInputFlag[nInput - 1] = 1;
  m_Values.nValue[nInput - 1] = static_cast<WORD>(msg.data[2] | (msg.data[3] << 8));
}

int CMeasure::RequestBlock(int nBlockNo) {
  WORD nLen = 0;
  BYTE* pTarget = m_pEeprom->GetBlock(nBlockNo, &nLen);
  if (!pTarget) return 0;
  std::memset(pTarget, 0, nLen);
  m_pBlockTarget = pTarget;
  m_nBlockLen = nLen;
  m_nBlockNo = nBlockNo;
  m_pEeprom->SetCheckResult(nBlockNo, EEP_CHECK_NONE);
  m_bBlockRunning = 1;
  m_bBlockDone = 0;

  const BYTE select[] = {3, 1, 1, static_cast<BYTE>(nBlockNo)};
  const BYTE send[] = {2, 3, 1};
  m_CmdSeq.Request(CMD_BLOCK, select);
  m_CmdSeq.Request(CMD_BLOCK, send, &m_nBlockTicket);
  m_nBlockIdleSince = platform::MonotonicMs();
  return 1;
}

void CMeasure::OnBlockData(const CanMsg& msg) {
  if (!m_bBlockRunning || !m_pBlockTarget) return;
  if (msg.dlc < 2) return;
  const int nOfs = msg.data[0] | (msg.data[1] << 8);
  m_nBlockIdleSince = platform::MonotonicMs();

  if (nOfs == BLOCK_END_MARKER) {
    m_bBlockRunning = 0;
    WORD nCrc = 0;
    Crc16(m_pBlockTarget, static_cast<WORD>(m_nBlockLen - 2), &nCrc, 1);
    m_nBlockCrc = nCrc;
    const WORD nStored =
        static_cast<WORD>(m_pBlockTarget[m_nBlockLen - 2] | (m_pBlockTarget[m_nBlockLen - 1] << 8));
    if (nCrc == nStored) {
      m_pEeprom->SetCheckResult(m_nBlockNo, EEP_CHECK_OK);
    } else {
      m_pEeprom->SetCheckResult(m_nBlockNo, EEP_CHECK_FAILED);
      char szText[96];
      std::snprintf(szText, sizeof(szText), "EEPROM Block %d: Checksumme falsch (berechnet 0x%04X, gelesen 0x%04X)",
                    m_nBlockNo, nCrc, nStored);
      REPORT(-6, szText);
    }
    // The block counts as read either way; its bytes stay as received.
    m_bBlockDone = 1;
    return;
  }

  if (nOfs >= m_nBlockLen) return;
  // Only the bytes that the frame carries, at most one frame's worth, never past the block.
  const int nCarried = static_cast<int>(std::min<DWORD>(msg.dlc, 8)) - 2;
  const int n = std::min({BLOCK_BYTES_PER_FRAME, m_nBlockLen - nOfs, nCarried});
  if (n > 0) std::memcpy(m_pBlockTarget + nOfs, &msg.data[2], static_cast<size_t>(n));
}

BYTE CMeasure::GetInputFlag(int nInput) const {
  if (nInput < 1 || nInput > MEAS_INPUTS) return 0;
  return m_Values.bInputFlag[nInput - 1];
}

WORD CMeasure::GetValue(int nInput) const {
  if (nInput < 1 || nInput > MEAS_INPUTS) return 0;
  return m_Values.nValue[nInput - 1];
}

// ---- The cycle ----

void CMeasure::Cycle(BYTE bConnectPermission) {
  std::string unused;
  Cycle(unused, bConnectPermission);
}

void CMeasure::Cycle(std::string& /*strMsg*/, BYTE bConnectPermission) {
  TakeWriteFailures();
  TakeWriteHangs();
  WatchRecurringFaults();

  // Each test and each take holds the receive lock on its own; the frame is
  // handled outside it.
  if (m_pChannel != nullptr) {
    for (int n = 0; n < MEAS_FRAMES_PER_CYCLE && m_pChannel->RxNotEmpty(); ++n) {
      CanMsg msg{};
      if (!m_pChannel->PopRx(&msg)) break;
      OnCanMsg(msg);
    }
  }

  SendStep();

  if (m_nMainState == MainState::kConnecting) {
    ConnectStep(bConnectPermission);
    m_nPollCounter = 0;
    m_nPollState = PollState::kWaitPeriod;
    return;
  }

  if (m_nBlockReadState != kBlockReadIdle) {
    BlockReadStep();
  } else if (m_bReadEeprom) {
    m_bReadEeprom = 0;
    m_nBlockReadState = kBlockReadFirst;
  }
  if (m_nTimeSyncState != TimeSyncState::kIdle) TimeSyncStep();
  if (m_nParamState != ParamState::kIdle) {
    ParamStep();
  } else if (m_bParamDownload) {
    m_bParamDownload = 0;
    m_nParamState = ParamState::kSendInterval;
  }
  PollStep();
}

void CMeasure::ConnectStep(BYTE bConnectPermission) {
  switch (m_nConnectState) {
    case ConnectState::kWaitPermission:
      if (bConnectPermission) m_nConnectState = ConnectState::kSendIdent;
      break;
    case ConnectState::kSendIdent:
      m_CmdSeq.Request(CMD_IDENT, nullptr, &m_nConnectTicket);
      m_nConnectState = ConnectState::kWaitIdent;
      break;
    case ConnectState::kWaitIdent: {
      const int status = m_CmdSeq.GetRequestStatus(m_nConnectTicket);
      if (status == CMD_PENDING) break;
      if (status >= CMD_ANSWERED) {
        m_nLastAnswerMs = platform::MonotonicMs();
        m_bConnectionOk = 1;
        m_strConnection = kConnectionOk;
        m_nConnectState = ConnectState::kSendStop;
      } else {
        m_bConnectionOk = 0;
        m_strConnection = kConnectionLost;
        m_nConnectState = ConnectState::kWaitPermission;
      }
      m_bStatusChanged = 1;
      break;
    }
    case ConnectState::kSendStop: {
      const BYTE stop[] = {1, CTRL_STOP};
      m_CmdSeq.Request(CMD_CONTROL, stop, &m_nConnectTicket);
      m_nConnectState = ConnectState::kWaitStop;
      break;
    }
    case ConnectState::kWaitStop:
      if (m_CmdSeq.GetRequestStatus(m_nConnectTicket) != CMD_PENDING) m_nConnectState = ConnectState::kDone;
      break;
    case ConnectState::kDone:
      m_nMainState = MainState::kConnected;
      m_bParamDownload = 1;
      break;
    case ConnectState::kIdle: break;
  }
}

void CMeasure::ParamStep() {
  // A download that does not complete is sent again once the module answers
  // again (see the poll step); until the module has confirmed the interval,
  // no record takes its time from it.
  auto lost = [this] {
    m_nParamState = ParamState::kIdle;
    if (!m_bParamLossReported) {
      m_bParamLossReported = 1;
      REPORT(-9, StrFormat(kMsgParamLost, static_cast<unsigned>(m_nInterval)).c_str());
    }
  };
  switch (m_nParamState) {
    case ParamState::kSendInterval: {
      m_bParamIncomplete = 1;
      m_nSentInterval = m_nInterval & 0xFF;
      // What the module measures at from now on is unknown until it answers.
      if (m_nSentInterval != m_nConfirmedInterval) m_nConfirmedInterval = 0;
      const BYTE interval[] = {2, CTRL_INTERVAL, static_cast<BYTE>(m_nSentInterval)};
      m_CmdSeq.Request(CMD_CONTROL, interval, &m_nParamTicket);
      m_nParamState = ParamState::kWaitInterval;
      break;
    }
    case ParamState::kWaitInterval: {
      const int status = m_CmdSeq.GetRequestStatus(m_nParamTicket);
      if (status == CMD_PENDING) break;
      if (status >= CMD_ANSWERED) {
        m_nConfirmedInterval = m_nSentInterval;
        m_nParamState = ParamState::kSendAverage;
      } else {
        lost();
      }
      break;
    }
    case ParamState::kSendAverage: {
      const BYTE average[] = {2, CTRL_AVERAGE, m_nAverageCount};
      m_CmdSeq.Request(CMD_CONTROL, average, &m_nParamTicket);
      m_nParamState = ParamState::kWaitAverage;
      break;
    }
    case ParamState::kWaitAverage: {
      const int status = m_CmdSeq.GetRequestStatus(m_nParamTicket);
      if (status == CMD_PENDING) break;
      if (status >= CMD_ANSWERED) {
        m_bReadEeprom = 1;
        m_bParamIncomplete = 0;
        m_bParamLossReported = 0;
        m_nParamState = ParamState::kIdle;
      } else {
        lost();
      }
      break;
    }
    case ParamState::kIdle: break;
  }
}

bool CMeasure::BlockIdleTooLong() {
  const std::int64_t now = platform::MonotonicMs();
  // The time runs from the moment the module has been asked for the block.
  if (m_CmdSeq.GetRequestStatus(m_nBlockTicket) == CMD_PENDING) {
    m_nBlockIdleSince = now;
    return false;
  }
  return now - m_nBlockIdleSince >= MEAS_BLOCK_IDLE_MS;
}

void CMeasure::BlockReadStep() {
  const int state = m_nBlockReadState;
  if (state < kBlockReadFirst || state > kBlockReadLast) {
    m_nBlockReadState = kBlockReadIdle;
    return;
  }
  if (state % 2 == 1) {
    if (!RoomForBlock()) return;
    RequestBlock(kBlockOrder[(state - 1) / 2]);
    m_nBlockReadState = state + 1;
    return;
  }
  if (m_bBlockDone) {
    m_nBlockReadState = state == kBlockReadLast ? kBlockReadIdle : state + 1;
    return;
  }
  // A block that stops coming ends the read, so that a later one can run.
  if (BlockIdleTooLong()) {
    m_bBlockRunning = 0;
    m_nBlockReadState = kBlockReadIdle;
    REPORT(-8, StrFormat(kMsgBlockGivenUp, m_nBlockNo, static_cast<int>(MEAS_BLOCK_IDLE_MS / 1000)).c_str());
  }
}

bool CMeasure::RoomForBlock() const {
  // The poll's requests go first.
  if (m_nPollState != PollState::kWaitPeriod) return false;
  // No set to wait for.
  if (!m_bMeasuring || m_bStartIncomplete || !m_bConnectionOk || !IsIntervalConfirmed()) return true;
  // A block holds up the next poll for a few cycles: harmless where the
  // interval leaves that much room beyond a poll period and a fetch; at the
  // shortest intervals only right after a set was taken, when the next one
  // is an interval away, or when sets have stopped coming.
  const int interval = IntervalCycles();
  if (GetPollPeriod() + kBlockCycles + kFetchCycles < interval) return true;
  return m_nCyclesSinceSet == 0 || m_nCyclesSinceSet > 2 * interval;
}

int CMeasure::IntervalCycles() const {
  // The module measures at the low byte of the interval; 0 as fast as 1 s.
  return std::max(static_cast<int>(m_nInterval & 0xFF), 1) * MEAS_CYCLES_PER_SECOND;
}

int CMeasure::GetPollPeriod() const {
  return std::min(MEAS_POLL_CYCLES, IntervalCycles() / 2);
}

// The module keeps only its latest value set. A poll that finds one fetches it
// at once, and the next poll starts a period after the start of this one,
// whatever the fetch took: so a set waits at most a period and the two
// requests' answers before it is taken, well within the interval.
void CMeasure::PollStep() {
  // No run, or one whose start the module has not confirmed: the next set
  // taken begins the count of the sets anew.
  if (!m_bMeasuring || m_bStartIncomplete) m_bCounterKnown = 0;
  ++m_nPollCounter;
  if (m_nCyclesSinceSet < INT_MAX) ++m_nCyclesSinceSet;
  switch (m_nPollState) {
    case PollState::kWaitPeriod:
      if (m_nPollCounter < GetPollPeriod()) break;
      m_nPollState = PollState::kSendIdent;
      [[fallthrough]];
    case PollState::kSendIdent:
      m_nPollCounter = 0;
      m_CmdSeq.SetNewDataFlag(0);
      m_CmdSeq.Request(CMD_IDENT, nullptr, &m_nPollTicket);
      m_nPollState = PollState::kWaitIdent;
      break;
    case PollState::kWaitIdent: {
      const int status = m_CmdSeq.GetRequestStatus(m_nPollTicket);
      if (status == CMD_PENDING) break;
      if (status >= CMD_ANSWERED) {
        m_nLastAnswerMs = platform::MonotonicMs();
        if (!m_bConnectionOk) m_bStatusChanged = 1;
        m_bConnectionOk = 1;
        ShowConnected();
        // The module answers again: a download or a start it missed is sent
        // anew, the start at its trigger as the first one.
        if (m_bParamIncomplete && m_nParamState == ParamState::kIdle) m_bParamDownload = 1;
        if (m_bStartIncomplete && m_bMeasuring && m_nTimeSyncState == TimeSyncState::kIdle) {
          m_nTimeSyncState = TimeSyncState::kWaitTrigger;
        }
      } else {
        if (m_bConnectionOk) m_bStatusChanged = 1;
        m_bConnectionOk = 0;
        m_strConnection = kConnectionLost;
      }
      if (m_CmdSeq.GetNewDataFlag() != 0) {
        m_nFetchState = FetchState::kSendFetch;
        m_nPollState = PollState::kFetch;
        FetchValuesStep();
      } else {
        m_nPollState = PollState::kWaitPeriod;
      }
      break;
    }
    case PollState::kFetch: FetchValuesStep(); break;
  }
}

void CMeasure::FetchValuesStep() {
  switch (m_nFetchState) {
    case FetchState::kSendFetch: {
      const BYTE params[] = {1, 3};
      m_CmdSeq.Request(CMD_FETCH, params, &m_nFetchTicket);
      m_nFetchState = FetchState::kWaitFetch;
      break;
    }
    case FetchState::kWaitFetch: {
      const int status = m_CmdSeq.GetRequestStatus(m_nFetchTicket);
      if (status == CMD_PENDING) break;
      // Only a value set that came since the last distribution: a fetch that
      // timed out or brought no header must not write a record again. A set
      // measured at an interval the module has not confirmed, or before it
      // has confirmed the start of the channels' measurement, has no time
      // that a record could carry, and is dropped.
      if (status >= CMD_ANSWERED && m_bValuesFresh) {
        if (IsIntervalConfirmed() && !m_bStartIncomplete && CheckCounter(m_Values.nCounter)) {
          m_nCyclesSinceSet = 0;
          DistributeValues();
          WriteRecords();
          m_bNewValues = 1;
        } else {
          m_bValuesFresh = 0;
        }
      }
      m_nPollState = PollState::kWaitPeriod;
      break;
    }
  }
}

bool CMeasure::CheckCounter(DWORD counter) {
  if (m_bCounterKnown) {
    if (counter == m_nLastCounter) return false;
    // A counter below the last one is a new run of the module's own.
    if (counter > m_nLastCounter && counter - m_nLastCounter > 1) NoteMissedSets(m_nLastCounter + 1, counter - 1);
  }
  m_bCounterKnown = 1;
  m_nLastCounter = counter;
  return true;
}

void CMeasure::NoteMissedSets(DWORD first, DWORD last) {
  const DWORD values = last - first + 1;
  if (m_MissedSets.Occurs(platform::MonotonicMs())) {
    REPORT(-11, MissedSetsText(values, 0, first, last).c_str());
    return;
  }
  m_nMissedValues = values > UINT32_MAX - m_nMissedValues ? UINT32_MAX : m_nMissedValues + values;
  m_nMissedFirst = first;
  m_nMissedLast = last;
}

void CMeasure::ReportCountedFaults(std::int64_t nowMs) {
  std::vector<CRecurringOutage::News> news;
  m_ModuleSilences.Summary(nowMs, &news);
  ReportModuleNews(news);
  ReportMissedSets();
}

void CMeasure::ReportMissedSets() {
  const int gaps = m_MissedSets.TakeCounted();
  if (gaps == 0) return;
  REPORT(-11, MissedSetsText(m_nMissedValues, static_cast<DWORD>(gaps), m_nMissedFirst, m_nMissedLast).c_str());
  m_nMissedValues = 0;
}

void CMeasure::WatchRecurringFaults() {
  const std::int64_t now = platform::MonotonicMs();
  // A silence costs values only while channels run; once told, its end is
  // told too, whatever runs then.
  const bool silent = m_nMainState == MainState::kConnected && !m_bConnectionOk &&
                      (m_bMeasuring || m_ModuleSilences.IsOut());
  std::vector<CRecurringOutage::News> news;
  m_ModuleSilences.Update(silent, m_nLastAnswerMs, now, &news);
  ReportModuleNews(news);
  if (m_MissedSets.SummaryDue(now)) ReportMissedSets();
}

void CMeasure::ReportModuleNews(const std::vector<CRecurringOutage::News>& news) {
  for (const CRecurringOutage::News& n : news) {
    switch (n.kind) {
      case CRecurringOutage::News::kBegan:
        REPORT(-13, StrFormat(kMsgModuleSilent, n.seconds).c_str());
        break;
      case CRecurringOutage::News::kEnded:
        g_LogFile.Report(0, StrFormat(kMsgModuleAnswers, n.seconds).c_str(), 0, nullptr);
        break;
      case CRecurringOutage::News::kSummary:
        if (n.ongoing < 0) {
          REPORT(-13, StrFormat(kMsgModuleSilences, n.count, n.seconds).c_str());
        } else {
          REPORT(-13, StrFormat(kMsgModuleSilencesAndSilent, n.count, n.seconds, n.ongoing).c_str());
        }
        break;
    }
  }
}

void CMeasure::ShowConnected() {
  const char* text = m_bStartIncomplete && m_bStartLossReported ? kConnectionNotStarted : kConnectionOk;
  if (m_strConnection == text) return;
  m_strConnection = text;
  m_bStatusChanged = 1;
}

void CMeasure::DistributeValues() {
  m_bValuesFresh = 0;
  const int count = std::min(m_ChanList.GetCount(), MEAS_INPUTS);
  for (int i = 1; i <= count; ++i) {
    CMeasChan* pChan = m_ChanList.GetAt(i);
    if (pChan == nullptr || !pChan->IsRunning() || !m_Values.bInputFlag[i - 1]) continue;
    if (pChan->TakeValue(m_Values.nCounter, m_nInterval, m_Values.nValue[i - 1]) == 1) m_bStartTimeWritten = 1;
  }
}

void CMeasure::WriteRecords() {
  for (int i = 1; i <= m_ChanList.GetCount(); ++i) {
    CMeasChan* pChan = m_ChanList.GetAt(i);
    if (pChan == nullptr || !pChan->IsRunning() || !pChan->HasNewValue()) continue;
    // A failed write has been reported by the channel, which writes no more.
    pChan->WriteNewRecord();
  }
}

void CMeasure::TakeWriteFailures() {
  for (int i = 1; i <= m_ChanList.GetCount(); ++i) {
    CMeasChan* pChan = m_ChanList.GetAt(i);
    if (pChan == nullptr) continue;
    pChan->TakeWriterFailure();
    // A stopped channel's row changes once its file is closed.
    if (pChan->TakeClosed()) m_bStatusChanged = 1;
  }
  CollectUntoldWriteFailures();
  // A start that its header's writer could not carry out ends as the user's
  // stop would end it: the module is told, and the measurement ends with the
  // last channel, so that the program is not held by a channel that records
  // nothing.
  if (m_bFailedStartsOff) StartStop();
}

void CMeasure::CollectUntoldWriteFailures() {
  for (int i = 1; i <= m_ChanList.GetCount(); ++i) {
    CMeasChan* pChan = m_ChanList.GetAt(i);
    if (pChan == nullptr || !pChan->TakeUntoldWriteError()) continue;
    if (!m_strWriteFailures.empty()) m_strWriteFailures += "\n\n";
    if (pChan->HasHeaderFailed()) {
      m_strWriteFailures += pChan->HeaderFailureMessage();
      if (pChan->SwitchOffFailedStart()) m_bFailedStartsOff = 1;
      m_bStatusChanged = 1;
      continue;
    }
    m_strWriteFailures += StrFormat(kMsgWriteFailure, pChan->GetName(), pChan->GetDataFilePath(),
                                    pChan->GetWriteErrorText().c_str(), static_cast<unsigned>(pChan->GetRecordsKept()));
    m_bStatusChanged = 1;
  }
}

void CMeasure::TakeWriteHangs() {
  const std::int64_t now = platform::MonotonicMs();
  const std::chrono::milliseconds bound = GetWriteHungBound();
  for (int i = 1; i <= m_ChanList.GetCount(); ++i) {
    CMeasChan* pChan = m_ChanList.GetAt(i);
    if (pChan != nullptr && pChan->UpdateWriteHung(now, bound)) m_bStatusChanged = 1;
  }
}

std::chrono::milliseconds CMeasure::GetWriteHungBound() const {
  if (m_WriteHungBound) return *m_WriteHungBound;
  return std::max<std::chrono::milliseconds>(MEAS_WRITE_HUNG_BOUND, 2 * std::chrono::seconds(m_nInterval));
}

int CMeasure::CountChannels(const std::function<bool(const CMeasChan&)>& which) const {
  int n = 0;
  for (int i = 1; i <= m_ChanList.GetCount(); ++i) {
    const CMeasChan* pChan = m_ChanList.GetAt(i);
    if (pChan != nullptr && which(*pChan)) ++n;
  }
  return n;
}

int CMeasure::CountWriteHangs() const {
  // A stopped channel's values are not on disk either until its file is closed.
  return CountChannels([](const CMeasChan& c) { return c.IsWriteHung() && (c.IsRunning() || c.IsClosing()); });
}

int CMeasure::CountWriteLate() const {
  return CountChannels([](const CMeasChan& c) { return c.IsWriteLate() && (c.IsRunning() || c.IsClosing()); });
}

int CMeasure::CountWriteFailures() const {
  return CountChannels([](const CMeasChan& c) { return c.IsRunning() && c.HasWriteError(); });
}

std::string CMeasure::TakeWriteFailureMessage() {
  std::string text;
  text.swap(m_strWriteFailures);
  return text;
}

// ---- Configuration file ----

int CMeasure::ReadConfig(LPCSTR path) {
  if (path == nullptr || *path == 0) {
    m_strMessage = kMsgNoPath;
    Add(m_strMessage.c_str(), kConfigErrorId);
    return REPORT(-1, m_strMessage.c_str());
  }
  // Read whole, once; a folder, pipe or unreadable file is named as such
  // rather than taken for a file without entries.
  CIniDocument doc;
  const CIniDocument::LoadResult loaded = doc.Load(path);
  if (loaded != CIniDocument::kLoaded) {
    m_strMessage = loaded == CIniDocument::kMissing ? StrFormat(kMsgNotFound, path)
                                                    : StrFormat(kMsgUnreadable, path, doc.GetFailureText().c_str());
    Add(m_strMessage.c_str(), kConfigErrorId);
    return REPORT(loaded == CIniDocument::kMissing ? -2 : -4, m_strMessage.c_str());
  }

  char buf[MAX_PATH];
  doc.GetString(kSectionCan, "Interface", "", buf, sizeof buf);
  m_strInterface = buf;
  doc.GetString(kSectionCan, "Baudrate", kDefaultBaudrate, buf, sizeof buf);
  m_strBaudrate = buf;

  // The module takes the interval as one byte: a value it cannot take is
  // refused rather than cut. Only a key without a value is missing.
  static constexpr char kIntervalKey[] = "Samplingrate[s]";
  char text[64];
  doc.GetString(kSectionMeasure, kIntervalKey, "", text, sizeof text);
  const int interval = static_cast<int>(doc.GetInt(kSectionMeasure, kIntervalKey, -1));
  if (text[0] == 0 || interval < MEAS_INTERVAL_MIN || interval > MEAS_INTERVAL_MAX) {
    m_strMessage = text[0] == 0 ? StrFormat(kMsgEntryMissing, kIntervalKey)
                                : StrFormat(kMsgEntryInvalid, kIntervalKey, text, MEAS_INTERVAL_MIN, MEAS_INTERVAL_MAX);
    Add(m_strMessage.c_str(), kConfigErrorId);
    return REPORT(-3, m_strMessage.c_str());
  }

  // An error value that could not be written back as it is read (its "%f"
  // text longer than the read buffer) is refused like a bad interval.
  static constexpr char kErrorValueKey[] = "ErrorValue";
  doc.GetString(kSectionMeasure, kErrorValueKey, FixedText(kDefaultErrorValue).c_str(), buf, sizeof buf);
  const double errorValue = LeadingNumber(buf);
  if (!IsErrorValueReadable(errorValue)) {
    m_strMessage = StrFormat(kMsgValueInvalid, kErrorValueKey, buf);
    Add(m_strMessage.c_str(), kConfigErrorId);
    return REPORT(-3, m_strMessage.c_str());
  }
  m_nInterval = static_cast<DWORD>(interval);

  // Averages: what the setup dialog accepts, one byte for the module; 0 and
  // anything that does not fit keep the default.
  const int averages = static_cast<int>(doc.GetInt(kSectionMeasure, "AverageCount", 2));
  if (averages >= MEAS_AVERAGE_MIN && averages <= MEAS_AVERAGE_MAX) m_nAverageCount = static_cast<BYTE>(averages);
  SetAutosaveInterval(static_cast<int>(doc.GetInt(kSectionMeasure, "AutosaveInterval", 10)));
  m_dErrorValue = errorValue;

  // The channel list ends at the first section without a valid code.
  m_ChanList.DeleteAll();
  for (int n = 1; n <= MEAS_MAX_CHANNELS; ++n) {
    const std::string section = ChannelSection(n);
    const int code = static_cast<int>(doc.GetInt(section.c_str(), "Code", -1));
    if (code < 0) break;
    if (m_ChanList.AddNew(this, n - 1) != n) break;
    CMeasChan* pChan = m_ChanList.GetAt(n);
    if (pChan == nullptr) break;
    pChan->ReadConfig(doc, section.c_str());
  }
  if (m_ChanList.GetCount() == 0) {
    m_strMessage = kMsgNoChannels;
    Add(m_strMessage.c_str(), kConfigErrorId);
    return REPORT(-3, m_strMessage.c_str());
  }
  return 0;
}

// The keys are set one by one in the file's text and the text replaces the
// file once: the same bytes as key-by-key writes, without rereading the file
// for every key, and never half written.
int CMeasure::WriteConfig() {
  if (m_szConfigFile[0] == 0) return REPORT(-1, "Path Not Set");
  const char* file = m_szConfigFile;
  CIniDocument doc;
  const CIniDocument::LoadResult loaded = doc.Load(file);
  if (loaded != CIniDocument::kLoaded && loaded != CIniDocument::kMissing) {
    return REPORT(-2, StrFormat(kMsgWriteFailed, file).c_str());
  }

  // Every key gets its own write, so that one refused value (a line break in
  // a name) loses only that key.
  bool ok = true;
  auto write = [&](const char* section, const char* key, const std::string& value) {
    if (!doc.Write(section, key, value.c_str())) ok = false;
  };
  const int count = m_ChanList.GetCount();
  write(kSectionMeasure, "Samplingrate[s]", IntText(m_nInterval));
  write(kSectionMeasure, "AverageCount", IntText(m_nAverageCount));
  write(kSectionMeasure, "AutosaveInterval", IntText(m_nAutosaveMinutes));
  if (IsErrorValueStorable(m_dErrorValue)) {
    write(kSectionMeasure, "ErrorValue", FixedText(m_dErrorValue));
  } else {
    ok = false;  // the file keeps the value it has
  }
  write(kSectionMeasure, "Channels", IntText(count));

  // The channel keys that the setups change; "Code" is never written.
  for (int n = 1; n <= count; ++n) {
    CMeasChan* pChan = m_ChanList.GetAt(n);
    if (pChan == nullptr) {
      doc.Save(file);  // what came before is written, the rest is not
      return REPORT(-1, StrFormat(kMsgChannelMissing, n, file).c_str());
    }
    if (pChan->WriteConfig(doc, ChannelSection(n).c_str()) < 0) ok = false;
  }
  if (!doc.Save(file)) ok = false;
  if (!ok) return REPORT(-2, StrFormat(kMsgWriteFailed, file).c_str());
  return 0;
}

bool CMeasure::IsErrorValueReadable(double value) {
  return std::isfinite(value) && FixedText(value).size() <= static_cast<size_t>(MAX_PATH - 1);
}

bool CMeasure::IsErrorValueStorable(double value) {
  return IsErrorValueReadable(value) && LeadingNumber(FixedText(value).c_str()) == value;
}

int CMeasure::SetErrorValue(double value) {
  if (!IsErrorValueStorable(value)) {
    const std::string text = FixedText(value).substr(0, 40);
    return REPORT(-1, StrFormat(kMsgValueInvalid, "ErrorValue", text.c_str()).c_str());
  }
  m_dErrorValue = value;
  return 0;
}

void CMeasure::SetConfigFile(LPCSTR path) {
  CopyFixedField(m_szConfigFile, sizeof m_szConfigFile, path);
}

void CMeasure::SetAutosaveInterval(int minutes) {
  m_nAutosaveMinutes = minutes;
  const long long seconds = static_cast<long long>(minutes) * 60;
  m_nAutosaveCountdown = static_cast<int>(std::clamp<long long>(seconds, 0, INT_MAX));
}

int CMeasure::AutosaveTick() {
  if (m_nAutosaveCountdown <= 0) return 0;
  if (--m_nAutosaveCountdown > 0) return 0;
  SetAutosaveInterval(m_nAutosaveMinutes);
  return 1;
}
