// The writer of the data file: the header when the channel starts, the
// start time at its first value and a record per value, and what happens
// when a write fails.

#include <chrono>

#include "measure/datafile_layout.h"
#include "measure/qorn_datafile.h"
#include "measure/recordwriter.h"
#include "platform/clock.h"
#include "tools_source/strtools.h"

using datafile::ByteWriter;
using datafile::PutChannelPara;

namespace {

const char kNotOpenText[] = "Datenfile nicht ge\xF6" "ffnet - %s nicht geschrieben";
const char kNoHeaderText[] = "Datenfile <%s> - Kopf fehlt - %s nicht geschrieben";
const char kNoThreadText[] = "Schreib-Thread nicht gestartet (%s)";
const char kHungText[] = "Messkanal <%s> - Datentr\xE4ger antwortet nicht seit %d s: Datenfile <%s>";
const char kAnswersAgainText[] = "Messkanal <%s> - Datentr\xE4ger antwortet wieder nach %d s: Datenfile <%s>";
const char kLateText[] =
    "Messkanal <%s> - Datentr\xE4ger antwortete %d mal verz\xF6gert (l\xE4ngste %d s): Datenfile <%s>";
const char kLateAndHungText[] =
    "Messkanal <%s> - Datentr\xE4ger antwortete %d mal verz\xF6gert (l\xE4ngste %d s) und antwortet nicht seit %d s: "
    "Datenfile <%s>";

}  // namespace

int CDataFile::WriteHeader(CRecordWriter* pWriter) {
  if (!m_bOpen) return DATAFILE_REPORT(-1, StrFormat(kNotOpenText, "Kopf").c_str());
  if (m_bWriteError) return -3;

  m_nDataOffset = 0;
  m_nRecordSize = DATAFILE_RECORD_SIZE;
  m_wTag = DATAFILE_TAG;
  m_wVersion = DATAFILE_VERSION;
  m_wChannels = 1;
  m_nStartTimePos = DATAFILE_OFS_STARTTIME;
  CopyFixedField(m_szWrittenUser, DATAFILE_USER_SIZE, m_szUserName);

  BYTE header[DATAFILE_HEADER_SIZE];
  ByteWriter w(header);
  w.U32(0);  // data offset, set once the header is complete
  w.U32(m_nRecordSize);
  w.U16(m_wTag);
  w.U16(m_wVersion);
  w.U16(m_wChannels);
  w.Zeros(36);  // start FILETIME and the seven start fields, written at the first value
  w.U32(m_nMeaInvSec);
  PutChannelPara(w, m_ChannelPara);
  w.Bytes(m_PlotPara.data, sizeof m_PlotPara.data);
  w.Zeros(16);
  w.Bytes(m_szWrittenUser, sizeof m_szWrittenUser);
  w.Zeros(688);

  if (pWriter != nullptr) {
    int err = 0;
    m_pWriter = pWriter->Attach(m_File, m_strPath, header, &err);
    // Without a thread nothing reaches the file: a start that cannot write.
    if (m_pWriter == nullptr) {
      DataFileFailure failure;
      failure.what = "Schreiben";
      failure.cause = StrFormat(kNoThreadText, WriteCauseText(err).c_str());
      failure.line = __LINE__;
      failure.source = kDataFileSource;
      failure.header = true;
      return ApplyWriteFailure(failure);
    }
  } else {
    DataFileFailure failure;
    if (!WriteDataFileHeader(m_File, header, &failure)) return ApplyWriteFailure(failure);
  }
  m_nDataOffset = DATAFILE_HEADER_SIZE;
  m_bHeaderWritten = 1;
  m_nFlushCount = m_nFlushInterval;
  return 0;
}

int CDataFile::WriteStartTime(const SYSTEMTIME* pTime) {
  if (!m_bOpen) return DATAFILE_REPORT(-1, StrFormat(kNotOpenText, "Startzeit").c_str());
  if (!m_bHeaderWritten) return DATAFILE_REPORT(-1, StrFormat(kNoHeaderText, m_strPath.c_str(), "Startzeit").c_str());
  if (pTime == nullptr) return DATAFILE_REPORT(-2, "Datenfile - keine Startzeit angegeben");
  if (m_bWriteError) return -3;

  m_Start.nYear = pTime->wYear;
  m_Start.nMonth = pTime->wMonth;
  m_Start.nDay = pTime->wDay;
  m_Start.nHour = pTime->wHour;
  m_Start.nMinute = pTime->wMinute;
  m_Start.nSecond = pTime->wSecond;
  m_Start.nTenths = pTime->wMilliseconds / 100u;

  BYTE block[DATAFILE_STARTBLOCK_SIZE];
  ByteWriter w(block);
  w.U64(m_nStartFileTime);
  w.U32(m_Start.nYear);
  w.U32(m_Start.nMonth);
  w.U32(m_Start.nDay);
  w.U32(m_Start.nHour);
  w.U32(m_Start.nMinute);
  w.U32(m_Start.nSecond);
  w.U32(m_Start.nTenths);

  return WriteData(block, nullptr);
}

int CDataFile::WriteRecord() {
  if (!m_bOpen) return DATAFILE_REPORT(-1, StrFormat(kNotOpenText, "Messwert").c_str());
  if (!m_bHeaderWritten) return DATAFILE_REPORT(-2, StrFormat(kNoHeaderText, m_strPath.c_str(), "Messwert").c_str());
  // After a failure the file's end is no longer a record boundary.
  if (m_bWriteError) return -3;

  BYTE record[DATAFILE_RECORD_SIZE];
  ByteWriter w(record);
  w.U32(m_nRecordTime);
  w.F32(m_fRecordValue);

  return WriteData(nullptr, record);
}

int CDataFile::WriteData(const BYTE* startBlock, const BYTE* record) {
  if (m_pWriter != nullptr) {
    if (startBlock != nullptr) m_pWriter->PutStartBlock(startBlock);
    if (record != nullptr) m_pWriter->PutRecord(record);
    return 0;
  }
  DataFileFailure failure;
  if (!WriteDataFileData(m_File, startBlock, record, record != nullptr ? DATAFILE_RECORD_SIZE : 0, &failure)) {
    return ApplyWriteFailure(failure);
  }
  return 0;
}

BOOL CDataFile::TakeWriterFailure() {
  DataFileFailure failure;
  if (m_pWriter == nullptr || !m_pWriter->TakeFailure(&failure)) return FALSE;
  const BYTE before = m_bWriteError;
  ApplyWriteFailure(failure);
  return !before;
}

BOOL CDataFile::UpdateWriteHung(std::int64_t nowMs, std::chrono::milliseconds bound) {
  m_nHungBoundMs = bound.count();
  std::vector<CRecurringOutage::News> news;
  const std::optional<std::int64_t> begun = LookAtWriter(&news);
  m_Hangs.Update(begun && nowMs - *begun >= bound.count(), begun.value_or(nowMs), nowMs, &news);
  ReportHangNews(news);
  return ShowHangs(nowMs);
}

std::optional<std::int64_t> CDataFile::LookAtWriter(std::vector<CRecurringOutage::News>* news) {
  if (m_pWriter == nullptr) return std::nullopt;
  const CFileWriter::Look look = m_pWriter->TakeLook();
  // A write that fails ends its hang without a line: its failure tells.
  if (m_bWriteError) return std::nullopt;
  for (const CFileWriter::WriteSpan& w : look.done) {
    // The write that a look saw out ends here; one that took the bound or
    // longer between two looks is a hang as well. A write that took no time
    // is none, whatever bound a test sets.
    const std::int64_t took = w.ended - w.begun;
    if (!m_Hangs.IsOut() && took > 0 && took >= m_nHungBoundMs) m_Hangs.Update(true, w.begun, w.ended, news);
    m_Hangs.Update(false, w.begun, w.ended, news);
  }
  return look.writeBegun;
}

BOOL CDataFile::ShowHangs(std::int64_t nowMs) {
  BYTE shown = kShownAnswers;
  if (m_Hangs.IsOut()) {
    shown = kShownHung;
  } else if (!m_bWriteError && m_Hangs.EndedWithin(nowMs, kWriteLateShownMs)) {
    shown = kShownLate;
  }
  if (shown == m_nShownHang) return FALSE;
  m_nShownHang = shown;
  return TRUE;
}

void CDataFile::ReportHangNews(const std::vector<CRecurringOutage::News>& news) {
  const char* name = GetName();
  const char* path = m_strPath.c_str();
  for (const CRecurringOutage::News& n : news) {
    switch (n.kind) {
      case CRecurringOutage::News::kBegan:
        DATAFILE_REPORT(-4, StrFormat(kHungText, name, n.seconds, path).c_str());
        break;
      case CRecurringOutage::News::kEnded:
        DATAFILE_REPORT(0, StrFormat(kAnswersAgainText, name, n.seconds, path).c_str());
        break;
      case CRecurringOutage::News::kSummary:
        if (n.ongoing < 0) {
          DATAFILE_REPORT(-4, StrFormat(kLateText, name, n.count, n.seconds, path).c_str());
        } else {
          DATAFILE_REPORT(-4, StrFormat(kLateAndHungText, name, n.count, n.seconds, n.ongoing, path).c_str());
        }
        break;
    }
  }
}

void CDataFile::WaitWritten() const {
  if (m_pWriter != nullptr) m_pWriter->Flush();
}

BOOL CDataFile::IsWritePending() const { return m_pWriter != nullptr && !m_pWriter->IsIdle(); }

BOOL CDataFile::IsClosing() const { return m_bCopyClosing || (m_pWriter != nullptr && !m_bOpen); }

BOOL CDataFile::TakeClosed() {
  if (m_pWriter == nullptr || m_bOpen || !m_pWriter->IsClosed()) return FALSE;
  TakeWriterFailure();
  // Closed: whatever it was given came back from its disk, its last writes
  // are looked at, and what was counted of it goes out now.
  std::vector<CRecurringOutage::News> news;
  LookAtWriter(&news);
  m_pWriter.reset();
  m_Hangs.Finish(platform::MonotonicMs(), &news);
  ReportHangNews(news);
  m_nShownHang = kShownAnswers;
  return TRUE;
}

void CDataFile::FinishAtEnd(std::int64_t nowMs, std::chrono::milliseconds bound) {
  if (m_pWriter == nullptr) return;
  // What the writer did while the end waited for it, and a write out for the
  // bound now, count as at any look.
  UpdateWriteHung(nowMs, bound);
  // A file closed in time has its last failure and its counts told here.
  Close();
  if (m_pWriter == nullptr) return;
  std::vector<CRecurringOutage::News> news;
  m_Hangs.Summary(nowMs, &news);
  ReportHangNews(news);
  TakeWriterFailure();
  // The thread keeps what it shares with this object: the file is its alone now.
  m_pWriter.reset();
  m_nShownHang = kShownAnswers;
}

BOOL CDataFile::WaitClosed(int ms) {
  if (m_pWriter != nullptr && !m_bOpen) {
    m_pWriter->WaitClosedUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
  }
  TakeClosed();
  return !IsClosing();
}

BOOL CDataFile::TakeUntoldWriteError() {
  const BOOL untold = m_bWriteErrorUntold;
  m_bWriteErrorUntold = 0;
  return untold;
}

int CDataFile::ApplyWriteFailure(const DataFileFailure& failure) {
  if (!m_bWriteError) {
    // Its own line tells what became of a write that hung.
    m_Hangs.Drop(platform::MonotonicMs());
    m_nShownHang = kShownAnswers;
    m_bWriteError = 1;
    m_bWriteErrorUntold = 1;
    m_bHeaderFailed = failure.header ? 1 : 0;
    m_strWriteError = failure.cause;
    m_nRecordsKept = failure.records;
    const std::string text =
        StrFormat("Datenfile <%s> - %s fehlgeschlagen: %s", m_strPath.c_str(), failure.what, m_strWriteError.c_str());
    g_LogFile.Report(-3, text.c_str(), failure.line, failure.source, FALSE, FALSE);
  }
  return -3;
}
