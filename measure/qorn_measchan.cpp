#include "measure/qorn_measchan.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "measure/recordwriter.h"
#include "platform/clock.h"
#include "platform/fspath.h"
#include "platform/ini.h"
#include "platform/msgbox.h"
#include "settings/user.h"
#include "tools_source/filetools.h"
#include "tools_source/logfile.h"
#include "tools_source/strtools.h"
#include "tools_source/ptconvert.h"
#include "tools_source/timetools.h"

namespace {

// The nearest float32, kept finite.
float ToFloat(double value) {
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

const char kMsgNoName[] = "Messkanal <%s> - Datenfile Name nicht gesetzt - Start abgebochen!";
const char kMsgExists[] =
    "Datenfile <%s> existiert bereits ! \xDC"
    "berschreiben ?";
const char kMsgOpenFailed[] =
    "Messkanal <%s> - Datenfile konnte nicht ge\xF6"
    "ffnet werden - Start abgebochen!\nFehler: %s";
const char kMsgHeaderFailed[] =
    "Messkanal <%s> - Datenfile konnte nicht geschrieben werden - Start abgebrochen!\nFehler: %s";
const char kMsgStillClosing[] =
    "Messkanal <%s> - Datenfile des letzten Laufs wird noch geschrieben - Start abgebrochen!";
const char kMsgFileHeld[] = "Messkanal <%s> - Datenfile <%s> wird noch geschrieben - Start abgebrochen!";
const char kTextStopping[] = "Wird gestoppt";
const char kTextWriteFailed[] = "Schreibfehler";
const char kTextNotAnswering[] = "Datentr\xE4ger antwortet nicht";
const char kTextLate[] = "Datentr\xE4ger verz\xF6gert";

}  // namespace

CMeasChan::CMeasChan(CMeasChanOwner* pOwner, int index) : CDataFile() {
  Init();
  m_nIndex = index;
  m_pOwner = pOwner;
}

CMeasChan::CMeasChan(const CMeasChan& src) : CDataFile() {
  Init();
  Copy(src);
}

CMeasChan::~CMeasChan() = default;

CMeasChan& CMeasChan::operator=(const CMeasChan& src) {
  if (this != &src) Copy(src);
  return *this;
}

void CMeasChan::Copy(const CMeasChan& src) {
  if (this == &src) return;
  CDataFile::Copy(src);
  std::memcpy(m_szDataDir, src.m_szDataDir, sizeof m_szDataDir);
  std::memcpy(m_szDataFileName, src.m_szDataFileName, sizeof m_szDataFileName);
  std::memcpy(m_szDataFilePath, src.m_szDataFilePath, sizeof m_szDataFilePath);
  std::memcpy(m_szNameFormat, src.m_szNameFormat, sizeof m_szNameFormat);
  m_bEnabled = src.m_bEnabled;
  m_bRunning = src.m_bRunning;
  m_bMarked = src.m_bMarked;
  m_bChangePending = src.m_bChangePending;
  m_bNewValue = src.m_bNewValue;
  m_bOn = src.m_bOn;
  m_fRaw = src.m_fRaw;
  m_dTemp = src.m_dTemp;
  m_dMin = src.m_dMin;
  m_dMax = src.m_dMax;
  m_nIndex = src.m_nIndex;
  m_bFirstValue = src.m_bFirstValue;
  m_pOwner = src.m_pOwner;
  m_nCountSinceStart = src.m_nCountSinceStart;
  m_nStartTimePending = src.m_nStartTimePending;
  m_nLastCounter = src.m_nLastCounter;
}

void CMeasChan::Init() {
  CDataFile::Init();
  m_strText.clear();
  m_dSpan = 0.0;
  std::memset(m_szDataFilePath, 0, sizeof m_szDataFilePath);
  std::memset(m_szDataDir, 0, sizeof m_szDataDir);
  std::memset(m_szDataFileName, 0, sizeof m_szDataFileName);
  std::memset(m_szNameFormat, 0, sizeof m_szNameFormat);
  m_fRaw = 0.0f;
  m_dMin = 0.0;
  m_dMax = 0.0;
  m_dTemp = 0.0;
  m_nIndex = 0;
  m_bEnabled = 1;
  m_bRunning = 0;
  m_bMarked = 0;
  m_bChangePending = 0;
  m_bNewValue = 0;
  m_bOn = 0;
  m_pOwner = nullptr;
  m_bFirstValue = 1;
  m_nCountSinceStart = 0;
  m_nStartTimePending = 0;
  m_nLastCounter = 0;
  m_bOverwriteOk = 0;
  m_rowBeforeStart.reset();
  m_rowBeforeUnconfirmedStart.reset();
}

// ---- Configuration ----

int CMeasChan::ReadConfig(LPCSTR file, LPCSTR section) {
  if (file == nullptr || *file == 0 || section == nullptr) return REPORT(-1, nullptr);
  if (!FileExists(file)) return REPORT(-1, nullptr);
  CIniDocument doc;
  doc.Load(file);
  return ReadConfig(doc, section);
}

int CMeasChan::ReadConfig(const CIniDocument& doc, LPCSTR section) {
  if (section == nullptr) return REPORT(-1, nullptr);
  const int code = static_cast<int>(doc.GetInt(section, "Code", -1));
  if (code < 0) return REPORT(-4, nullptr);
  SetCode(static_cast<DWORD>(code));

  char buf[MAX_PATH];
  doc.GetString(section, "Name", "", buf, CHANPARA_NAME_SIZE);
  SetName(buf);
  doc.GetString(section, "Unit", "", buf, CHANPARA_UNIT_SIZE);
  SetUnit(buf);
  doc.GetString(section, "Comment", "", buf, CHANPARA_COMMENT_SIZE);
  SetComment(buf);
  doc.GetString(section, "Filename", "", buf, 100);
  if (buf[0] != 0) SetDataFilePath(buf);
  doc.GetString(section, "Pt100", "100.0", buf, MEASCHAN_R0_TEXT_SIZE);
  SetR0(LeadingNumber(buf));
  return 0;
}

namespace {

// R0 as ReadConfig takes it. Written only when it differs from the file's
// value, so that a hand-written entry ("100.0 ; Ohm") stays as it is; a value
// whose text would read back as another is not written (the file keeps its own).
BOOL WriteR0(CIniDocument& doc, LPCSTR section, double r0) {
  char buf[MEASCHAN_R0_TEXT_SIZE];
  doc.GetString(section, "Pt100", "100.0", buf, sizeof buf);
  if (LeadingNumber(buf) == r0) return TRUE;
  if (!CMeasChan::IsR0Storable(r0)) return FALSE;
  return doc.Write(section, "Pt100", FixedText(r0).c_str());
}

}  // namespace

bool CMeasChan::IsR0Storable(double r0) {
  if (!std::isfinite(r0)) return false;
  const std::string text = FixedText(r0);
  return !text.empty() && text.size() < static_cast<size_t>(MEASCHAN_R0_TEXT_SIZE) && LeadingNumber(text.c_str()) == r0;
}

int CMeasChan::WriteConfig(LPCSTR file, LPCSTR section) {
  if (file == nullptr || *file == 0 || section == nullptr || *section == 0) return REPORT(-1, nullptr);
  CIniDocument doc;
  const CIniDocument::LoadResult loaded = doc.Load(file);
  if (loaded != CIniDocument::kLoaded && loaded != CIniDocument::kMissing) return REPORT(-2, nullptr);
  const int rc = WriteConfig(doc, section);
  if (!doc.Save(file)) return REPORT(-2, nullptr);
  return rc;
}

int CMeasChan::WriteConfig(CIniDocument& doc, LPCSTR section) {
  if (section == nullptr || *section == 0) return REPORT(-1, nullptr);
  // Blanks at either end and enclosing quotes are kept by quoting the value.
  BOOL ok = doc.Write(section, "Name", IniValueText(GetName()).c_str());
  ok = doc.Write(section, "Unit", IniValueText(GetUnit()).c_str()) && ok;
  ok = doc.Write(section, "Comment", IniValueText(GetComment()).c_str()) && ok;
  ok = WriteR0(doc, section, GetR0()) && ok;
  // "Filename" stays as the file has it: writing it empty would erase the
  // configured data-file path.
  if (!ok) return REPORT(-2, nullptr);
  return 0;
}

// ---- Start and stop ----

int CMeasChan::Start(DWORD intervalSec) {
  m_bChangePending = 0;
  m_bRunning = 0;
  m_bOn = 0;

  if (m_szDataFilePath[0] == 0) return RefuseStart(__LINE__, StrFormat(kMsgNoName, GetName()));
  // Started again only once the last run's file is closed: its writer may
  // still hold records, and the new run may use the same name.
  TakeClosed();
  if (IsClosing()) return RefuseStart(__LINE__, StrFormat(kMsgStillClosing, GetName()));
  // A file that a writer still holds (another channel's last run, or a running
  // one under another name) would be emptied under it and take its records.
  if (CRecordWriter* writer = m_pOwner != nullptr ? m_pOwner->GetRecordWriter() : nullptr;
      writer != nullptr && writer->HoldsFileAt(ToSystemPath(m_szDataFilePath))) {
    return RefuseStart(__LINE__, StrFormat(kMsgFileHeld, GetName(), m_szDataFilePath));
  }
  // Taken literally: a name with "*" or "?" must not stand for another file.
  if (PathExists(m_szDataFilePath) && !m_bOverwriteOk) {
    if (AfxMessageBox(StrFormat(kMsgExists, m_szDataFilePath).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
      RestoreRow(m_rowBeforeStart);
      return -1;
    }
  }
  // The confirmation holds for this start only.
  m_bOverwriteOk = 0;

  Clear();
  if (Open(m_szDataFilePath, TRUE, FALSE, FALSE, TRUE, FALSE) < 0) {
    const std::string cause = Take();
    RestoreRow(m_rowBeforeStart);
    AfxMessageBox(StrFormat(kMsgOpenFailed, GetName(), cause.c_str()).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return -1;
  }

  SetUserName(g_UserList.GetActiveUserName());
  m_nMeaInvSec = intervalSec;
  // With the controller's record writer the header is written on the file's
  // own thread: a failure there comes back through the cycle.
  if (WriteHeader(m_pOwner != nullptr ? m_pOwner->GetRecordWriter() : nullptr) < 0) {
    // A channel whose file holds no valid header must not take values, and
    // the file it began is no data file: it goes again.
    TakeUntoldWriteError();  // told by the box below
    const std::string box = HeaderFailureMessage();
    Discard();
    RestoreRow(m_rowBeforeStart);
    std::memset(m_szUserName, 0, sizeof m_szUserName);
    AfxMessageBox(box.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return -1;
  }
  // The row before the start stays kept: the header's writer may still find
  // that it cannot write it (SwitchOffFailedStart), whatever the user does
  // meanwhile.
  m_rowBeforeUnconfirmedStart = std::move(m_rowBeforeStart);

  m_nCountSinceStart = 0;
  m_nStartTimePending = 1;
  m_nLastCounter = 0;
  m_fRecordValue = 0.0f;
  m_dTemp = 0.0;
  m_nRecordTime = 0;
  std::memset(m_szStartText, 0, sizeof m_szStartText);
  m_bRunning = 1;
  m_bOn = 1;
  return 0;
}

int CMeasChan::RefuseStart(int line, const std::string& text) {
  RestoreRow(m_rowBeforeStart);
  ReportIn(-1, text.c_str(), line, __FILE__, __func__);
  AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
  return -1;
}

void CMeasChan::KeepRowBeforeStart() {
  // A running channel is not started by this OK.
  if (!m_bRunning) m_rowBeforeStart = std::make_unique<CMeasChan>(*this);
}

void CMeasChan::RestoreRow(std::unique_ptr<CMeasChan>& kept) {
  if (!kept) {
    ForgetMissingDataFile();
    return;
  }
  // Names, values, start time, count and what the last run's file kept come
  // back with the copy; the file of this channel, which the copy never had,
  // stays as it is, still being closed when it is.
  const std::unique_ptr<CMeasChan> row = std::move(kept);
  const BYTE closing = m_bCopyClosing;
  Copy(*row);
  m_bCopyClosing = closing;
}

// The rows show the file of the channel's last run; a start that made none
// must not leave them naming one that is not there.
void CMeasChan::ForgetMissingDataFile() {
  if (PathExists(m_szDataFilePath)) return;
  m_szDataFilePath[0] = '\0';
  m_szDataFileName[0] = '\0';
}

BOOL CMeasChan::SwitchOffFailedStart() {
  if (!HasHeaderFailed()) return FALSE;
  // Stopped by the user already: nothing comes any more.
  if (!m_bRunning) {
    RestoreRow(m_rowBeforeUnconfirmedStart);
    return FALSE;
  }
  // Values may still come until the stop: the stop puts the row back.
  m_bOn = 0;
  return TRUE;
}

std::string CMeasChan::HeaderFailureMessage() const {
  return StrFormat(kMsgHeaderFailed, GetName(), GetWriteErrorText().c_str());
}

int CMeasChan::Stop() {
  if (m_bRunning) {
    m_bRunning = 0;
    m_bOn = 0;
    // Returns at once: the file's writer closes it once its records are on
    // disk, and the channel shows that it is being stopped until then.
    Close();
    std::memset(m_szUserName, 0, sizeof m_szUserName);
    // A start whose header failed (SwitchOffFailedStart) is undone.
    if (HasHeaderFailed()) RestoreRow(m_rowBeforeUnconfirmedStart);
  }
  m_bChangePending = 0;
  return 0;
}

BOOL CMeasChan::UpdateChangePending() {
  m_bChangePending = (m_bRunning != 0) != (m_bOn != 0);
  return m_bChangePending;
}

// ---- Values ----

int CMeasChan::TakeValue(DWORD counter, DWORD intervalSec, WORD raw) {
  int result = 0;
  m_bNewValue = 1;
  m_nLastCounter = counter;
  m_nRecordTime = counter * intervalSec;

  if (m_nStartTimePending) {
    m_nStartTimePending = 0;
    DWORD lo = 0;
    DWORD hi = 0;
    GetLocalFileTime(&lo, &hi);
    m_nStartFileTime = (static_cast<std::uint64_t>(hi) << 32) | lo;
    FileTimeToSysTime(lo, hi, &m_StartTime);
    FormatSystemTime(&m_StartTime, m_szStartText, sizeof m_szStartText, 1);
    m_nFirstCounter = counter;
    WriteStartTime(&m_StartTime);  // a failure shows through HasWriteError
    result = 1;
  }

  m_nCountSinceStart = counter - m_nFirstCounter + 1;
  m_fRaw = static_cast<float>(raw / 100.0);
  ProcessValue();
  return result;
}

int CMeasChan::WriteNewRecord() {
  if (!m_bNewValue) return 0;
  m_bNewValue = 0;
  return WriteRecord() < 0 ? -3 : 0;
}

double CMeasChan::ErrorValue() const {
  const double value = m_pOwner != nullptr ? m_pOwner->GetErrorValue() : MEASCHAN_DEFAULT_ERROR_VALUE;
  return std::isfinite(value) ? value : MEASCHAN_DEFAULT_ERROR_VALUE;
}

void CMeasChan::ProcessValue() {
  const double r0 = GetR0();
  double temp = 0.0;
  bool ok = false;
  if (std::isfinite(r0) && r0 > 0.0) {
    const double ratio = static_cast<double>(m_fRaw) / r0;
    ok = PtRatioToTemp(&ratio, &temp) == 0 && std::isfinite(temp);
  }
  if (!ok) temp = ErrorValue();

  m_dTemp = temp;
  m_fRecordValue = ToFloat(temp);
  if (m_bFirstValue) {
    m_bFirstValue = 0;
    m_dMin = temp;
    m_dMax = temp;
  } else {
    if (temp > m_dMax) m_dMax = temp;
    if (temp < m_dMin) m_dMin = temp;
  }
}

// ---- Settings ----

void CMeasChan::SetOn(int on) {
  m_bOn = on != 0;
  if (m_bRunning || on != 1) return;
  const CUserItem* user = g_UserList.GetActiveUserItem();
  if (user == nullptr) return;
  SetDataDir(user->GetDataDir());
  SetNameFormat(user->GetDataName());
  BuildFileName();
}

void CMeasChan::SetDataFilePath(LPCSTR text) {
  CopyFixedField(m_szDataFilePath, MAX_PATH, text);
  if (text == nullptr) return;
  SplitPath(m_szDataFilePath, m_szDataDir, m_szDataFileName);
}

void CMeasChan::SetDataFileName(LPCSTR text) {
  if (text == nullptr) return;
  std::string name(text, strnlen(text, MAX_PATH - 1));
  MakeSafeFileName(name);
  CopyFixedField(m_szDataFileName, MAX_PATH, name.c_str());
}

void CMeasChan::SetDataDir(LPCSTR text) {
  if (text != nullptr) CopyFixedField(m_szDataDir, MAX_PATH, text);
}

void CMeasChan::SetNameFormat(LPCSTR text) {
  if (text != nullptr) CopyFixedField(m_szNameFormat, MAX_PATH, text);
}

// ---- Texts ----

LPCSTR CMeasChan::NumberText(double value) {
  m_strText = FixedText(value);
  return m_strText.c_str();
}

LPCSTR CMeasChan::GetTempText() {
  if (!HasValues()) return "";
  return NumberText(m_dTemp);
}

LPCSTR CMeasChan::GetMinText() {
  if (!HasValues()) return "";
  return NumberText(m_dMin);
}

LPCSTR CMeasChan::GetMaxText() {
  if (!HasValues()) return "";
  return NumberText(m_dMax);
}

LPCSTR CMeasChan::GetSpanText() {
  if (!HasValues()) return "";
  m_dSpan = m_dMax - m_dMin;
  return NumberText(m_dSpan);
}

LPCSTR CMeasChan::GetRawText() {
  if (!HasValues()) return "";
  return NumberText(static_cast<double>(m_fRaw));
}

LPCSTR CMeasChan::GetCountText() {
  // After a write failure: what the file holds, not what came. While its disk
  // does not answer, what came: the writer holds it for the file.
  if (HasWriteError() && HasValues()) {
    m_strText = std::to_string(GetRecordsKept());
    return m_strText.c_str();
  }
  if (!HasValues()) return "";
  m_strText = std::to_string(static_cast<int>(m_nCountSinceStart));
  return m_strText.c_str();
}

LPCSTR CMeasChan::RunStateText(LPCSTR running) const {
  if (!m_bRunning) {
    if (!IsClosing()) return "Aus";
    // Its last values are not on disk while its disk does not answer, and
    // may take long while it answers late.
    if (IsWriteHung()) return kTextNotAnswering;
    return IsWriteLate() ? kTextLate : kTextStopping;
  }
  if (HasWriteError()) return kTextWriteFailed;
  if (IsWriteHung()) return kTextNotAnswering;
  return IsWriteLate() ? kTextLate : running;
}

LPCSTR CMeasChan::GetColumnText(int id) {
  switch (id) {
    case CHANCOL_NAME:
      return GetName();
    case CHANCOL_ONOFF:
      return RunStateText("Messung");
    case CHANCOL_STATUS:
      return RunStateText("Run");
    case CHANCOL_TEMP:
      return GetTempText();
    case CHANCOL_MIN:
      return GetMinText();
    case CHANCOL_MAX:
      return GetMaxText();
    case CHANCOL_SPAN:
      return GetSpanText();
    case CHANCOL_RAW:
      return GetRawText();
    case CHANCOL_USER:
      return GetUserName();
    case CHANCOL_COUNT:
      return GetCountText();
    case CHANCOL_COMMENT:
      return GetComment();
    case CHANCOL_STARTTIME:
      return GetStartTimeText();
    case CHANCOL_FILENAME:
      return GetDataFileName();
    case CHANCOL_DATADIR:
      return GetDataDir();
    case CHANCOL_ACTION:
      return m_bOn ? "1" : "0";
    case CHANCOL_ENABLED:
      return m_bEnabled ? "1" : "0";
    case CHANCOL_R0:
      return NumberText(GetR0());
    default:
      return "";
  }
}

BOOL CMeasChan::SetColumnText(int id, LPCSTR text) {
  if (text == nullptr) return FALSE;
  switch (id) {
    case CHANCOL_NAME:
      SetName(text);
      return TRUE;
    case CHANCOL_COMMENT:
      SetComment(text);
      return TRUE;
    case CHANCOL_FILENAME:
      SetDataFileName(text);
      return TRUE;
    case CHANCOL_ACTION:
      SetOn(LeadingInt(text));
      return TRUE;
    case CHANCOL_ENABLED:
      m_bEnabled = LeadingInt(text) != 0;
      return TRUE;
    case CHANCOL_R0: {
      const double r0 = LeadingNumber(text);
      if (!IsR0Storable(r0)) return FALSE;
      SetR0(r0);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// ---- Data-file names ----

int CMeasChan::LookupFormatCode(LPCSTR code) {
  static const char* const kCodes[] = {"CH", "NO", "CO", "DD", "MO", "Y2", "Y4", "HH", "MI", "SS"};
  if (code == nullptr || code[0] == 0 || code[1] == 0) return 0;
  for (int i = 0; i < 10; ++i) {
    if (code[0] == kCodes[i][0] && code[1] == kCodes[i][1]) return i + 1;
  }
  return 0;
}

void CMeasChan::FormatField(std::string& out, int code, int width, int number, LPCSTR comment, LPCSTR name,
                            const SYSTEMTIME* pTime) {
  if (pTime == nullptr) return;
  const int w = width > 0 ? width : 0;
  auto text = [&](LPCSTR s) {
    if (s == nullptr || *s == 0) {
      out.clear();
    } else if (w > 0) {
      out = StrFormat("%*s", w, s);
    } else {
      out = s;
    }
  };
  auto num = [&](int value, const char* fmt) { out = w > 0 ? StrFormat("%*d", w, value) : StrFormat(fmt, value); };
  switch (code) {
    case 1:
      text(name);
      break;
    case 2:
      num(number, "%d");
      break;
    case 3:
      text(comment);
      break;
    case 4:
      num(pTime->wDay, "%02d");
      break;
    case 5:
      num(pTime->wMonth, "%02d");
      break;
    case 6:
      num(pTime->wYear % 100, "%02d");
      break;
    case 7:
      num(pTime->wYear, "%4d");
      break;
    case 8:
      num(pTime->wHour, "%02d");
      break;
    case 9:
      num(pTime->wMinute, "%02d");
      break;
    case 10:
      num(pTime->wSecond, "%02d");
      break;
    default:
      out.clear();
      break;
  }
}

void CMeasChan::MakeSafeFileName(std::string& name) {
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '*' || c == '?' || u < 0x20 || u == 0x7F) c = '_';
  }
  if (name == "." || name == "..") name = "_";
}

int CMeasChan::BuildFileName() {
  if (m_bRunning) return 0;

  // One reading of the clock, so that all date and time fields name one instant.
  SYSTEMTIME now{};
  GetSystemTime(&now);

  const std::string format(m_szNameFormat);
  const size_t len = format.size();
  std::string result;
  std::string field;
  size_t i = 0;
  while (i < len) {
    if (format[i] != '&') {
      result += format[i];
      ++i;
      continue;
    }
    if (i + 2 >= len) {
      // Too short for a code: the rest stands as it is.
      result.append(format, i, std::string::npos);
      break;
    }
    const char code[3] = {format[i + 1], format[i + 2], 0};
    const int id = LookupFormatCode(code);
    if (id > 0) {
      field.clear();
      FormatField(field, id, 0, m_nIndex + 1, GetComment(), GetName(), &now);
      result += field;
    }
    i += 3;
  }
  if (result.size() > MAX_PATH - 1) result.resize(MAX_PATH - 1);
  MakeSafeFileName(result);
  CopyFixedField(m_szDataFileName, MAX_PATH, result.c_str());
  return 1;
}
