#include "measure/qorn_meas.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/ini.h"
#include "tools_source/filetools.h"
#include "tools_source/logfile.h"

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
    "ltig: %d (erlaubt %d bis %d)";
const char kMsgNoChannels[] =
    "Keine Eintr\xE4"
    "ge f\xFC"
    "r Messkan\xE4"
    "le vorhanden";
const char kMsgWriteFailed[] = "Konfigurationsfile %s konnte nicht geschrieben werden";

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, again);
    out.resize(static_cast<size_t>(n));
  }
  va_end(again);
  return out;
}

// The decimal number at the start of the text (leading blanks and a sign
// allowed), 0.0 when there is none. Independent of the global locale, which
// on a German desktop would take "," as the decimal point.
double LeadingNumber(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '+') ++text;
  double value = 0.0;
  const auto result = std::from_chars(text, text + std::strlen(text), value, std::chars_format::general);
  return result.ec == std::errc() ? value : 0.0;
}

// "%d", "%u" and "%f" of the "C" locale, whatever the global locale is.
template <typename T>
std::string NumberText(T value) {
  char buf[32];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

std::string FixedText(double value) {
  char buf[400];  // the longest double in fixed notation with six decimals fits
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return "0.000000";
  return std::string(buf, result.ptr);
}

std::string ChannelSection(int number) { return "Channel-" + NumberText(number); }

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

CMeasure::~CMeasure() = default;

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
  // The hardware dialog may hold the image: keep the object, clear its bytes.
  if (m_pEeprom) {
    m_pEeprom->Clear();
  } else {
    m_pEeprom = std::make_unique<CEepromImage>();
  }
}

void CMeasure::SendCanMsg(const CanMsg& msg) {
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
  m_CmdSeq.Request(CMD_BLOCK, send);
  return 1;
}

void CMeasure::OnBlockData(const CanMsg& msg) {
  if (!m_bBlockRunning || !m_pBlockTarget) return;
  if (msg.dlc < 2) return;
  const int nOfs = msg.data[0] | (msg.data[1] << 8);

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

// ---- Configuration file ----

int CMeasure::ReadConfig(LPCSTR path) {
  if (path == nullptr || *path == 0) {
    m_strMessage = kMsgNoPath;
    Add(m_strMessage.c_str(), kConfigErrorId);
    return REPORT(-1, m_strMessage.c_str());
  }
  if (!FileExists(path)) {
    m_strMessage = Format(kMsgNotFound, path);
    Add(m_strMessage.c_str(), kConfigErrorId);
    return REPORT(-2, m_strMessage.c_str());
  }

  char buf[MAX_PATH];
  GetPrivateProfileStringA(kSectionCan, "Interface", "", buf, sizeof buf, path);
  m_strInterface = buf;
  GetPrivateProfileStringA(kSectionCan, "Baudrate", kDefaultBaudrate, buf, sizeof buf, path);
  m_strBaudrate = buf;

  // The module takes the interval as one byte: a value it cannot take is
  // refused like a missing one rather than cut.
  static constexpr char kIntervalKey[] = "Samplingrate[s]";
  const int interval = static_cast<int>(GetPrivateProfileIntA(kSectionMeasure, kIntervalKey, -1, path));
  if (interval < MEAS_INTERVAL_MIN || interval > MEAS_INTERVAL_MAX) {
    m_strMessage = interval < 0 ? Format(kMsgEntryMissing, kIntervalKey)
                                : Format(kMsgEntryInvalid, kIntervalKey, interval, MEAS_INTERVAL_MIN,
                                         MEAS_INTERVAL_MAX);
    Add(m_strMessage.c_str(), kConfigErrorId);
    return REPORT(-3, m_strMessage.c_str());
  }
  m_nInterval = static_cast<DWORD>(interval);

  // Averages: one byte for the module; 0, 1 and anything that does not fit
  // keep the default.
  const int averages = static_cast<int>(GetPrivateProfileIntA(kSectionMeasure, "AverageCount", 2, path));
  if (averages > 1 && averages <= 255) m_nAverageCount = static_cast<BYTE>(averages);
  SetAutosaveInterval(static_cast<int>(GetPrivateProfileIntA(kSectionMeasure, "AutosaveInterval", 10, path)));
  GetPrivateProfileStringA(kSectionMeasure, "ErrorValue", FixedText(kDefaultErrorValue).c_str(), buf, sizeof buf, path);
  m_dErrorValue = LeadingNumber(buf);

  // The channel list ends at the first section without a valid code.
  m_ChanList.DeleteAll();
  for (int n = 1; n <= MEAS_MAX_CHANNELS; ++n) {
    const std::string section = ChannelSection(n);
    const int code = static_cast<int>(GetPrivateProfileIntA(section.c_str(), "Code", -1, path));
    if (code < 0) break;
    if (m_ChanList.AddNew(this, n - 1) != n) break;
    CMeasChan* pChan = m_ChanList.GetAt(n);
    if (pChan == nullptr) break;
    pChan->ReadConfig(path, section.c_str());
  }
  if (m_ChanList.GetCount() == 0) {
    m_strMessage = kMsgNoChannels;
    Add(m_strMessage.c_str(), kConfigErrorId);
    return REPORT(-3, m_strMessage.c_str());
  }
  return 0;
}

int CMeasure::WriteConfig() {
  if (m_szConfigFile[0] == 0) return REPORT(-1, "Path Not Set");
  const char* file = m_szConfigFile;

  // Every key gets its own write, so that one refused value (a line break in
  // a name) loses only that key.
  bool ok = true;
  auto write = [&](const char* section, const char* key, const std::string& value) {
    if (!WritePrivateProfileStringA(section, key, value.c_str(), file)) ok = false;
  };
  const int count = m_ChanList.GetCount();
  write(kSectionMeasure, "Samplingrate[s]", NumberText(m_nInterval));
  write(kSectionMeasure, "AverageCount", NumberText(m_nAverageCount));
  write(kSectionMeasure, "AutosaveInterval", NumberText(m_nAutosaveMinutes));
  write(kSectionMeasure, "ErrorValue", FixedText(m_dErrorValue));
  write(kSectionMeasure, "Channels", NumberText(count));

  // The channel keys that the setup changes; "Code" and "Pt100" are never written.
  for (int n = 1; n <= count; ++n) {
    CMeasChan* pChan = m_ChanList.GetAt(n);
    if (pChan == nullptr) return REPORT(-1, nullptr);
    if (pChan->WriteConfig(file, ChannelSection(n).c_str()) < 0) ok = false;
  }
  if (!ok) return REPORT(-2, Format(kMsgWriteFailed, file).c_str());
  return 0;
}

void CMeasure::SetConfigFile(LPCSTR path) {
  std::memset(m_szConfigFile, 0, sizeof m_szConfigFile);
  if (path != nullptr) std::memcpy(m_szConfigFile, path, strnlen(path, sizeof m_szConfigFile - 1));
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
