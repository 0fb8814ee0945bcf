// The reader of the data file: the header of version 4, 5 or 6, each version
// by a function of its own, then the records.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "measure/datafile_layout.h"
#include "measure/qorn_datafile.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "tools_source/timetools.h"

using datafile::ByteReader;

namespace {

// The FILETIME of start fields that stand in local time; 0 when they name
// no time.
std::uint64_t StartFieldsAsFileTime(const DataFileStart& start) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(start.nYear);
  st.wMonth = static_cast<WORD>(start.nMonth);
  st.wDay = static_cast<WORD>(start.nDay);
  st.wHour = static_cast<WORD>(start.nHour);
  st.wMinute = static_cast<WORD>(start.nMinute);
  st.wSecond = static_cast<WORD>(start.nSecond);
  // Tenths become milliseconds: 7 tenths give 700 ms.
  st.wMilliseconds = static_cast<WORD>(start.nTenths * 100);
  FILETIME ft{};
  if (!SystemTimeToFileTime(&st, &ft)) return 0;
  // Joins the two 32-bit halves into one 64-bit count of 100 ns units.
  return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace

int CDataFile::ReadHeader() {
  if (!m_bOpen) return DATAFILE_REPORT(-1, nullptr);
  // Cleared first so that any failed read leaves the object without a header, which makes
  // GetRecord refuse with -1.
  m_bHeaderWritten = 0;

  // The fixed 12-byte start: data offset, record size, tag and version, each little-endian.
  BYTE head[12];
  if (!SeekTo(0) || !ReadAll(head, sizeof head)) {
    AfxMessageBox("Fehler ReadHeader Teil 1");
    return DATAFILE_REPORT(-3, nullptr);
  }
  ByteReader r(head);
  m_nDataOffset = r.U32();
  m_nRecordSize = r.U32();
  m_wTag = r.U16();
  m_wVersion = r.U16();

  // Version 3 gets the same box and code -3 as a failed read, not the -22 of an unsupported
  // version.
  if (m_wVersion == 3) {
    AfxMessageBox("Fehler ReadHeader Teil 1");
    return DATAFILE_REPORT(-3, nullptr);
  }
  if (m_wVersion < 4 || m_wVersion > 6) {
    AfxMessageBox("Fehler ReadHeader Version nicht supported");
    return DATAFILE_REPORT(-22, nullptr);
  }
  // ReadBody goes on from byte 12, since each ReadAll advances the file position.
  if (ReadBody() < 0) {
    AfxMessageBox("Fehler ReadHeader Teil 1");
    return DATAFILE_REPORT(-3, nullptr);
  }
  m_bHeaderWritten = 1;
  return 0;
}

// Reports code -1 with the caller's line, so the log names the read that failed.
int CDataFile::ReadFailed(int line, const char* box) {
  AfxMessageBox(box);
  return g_LogFile.Report(-1, nullptr, line, kDataFileSource, FALSE, FALSE);
}

int CDataFile::ReadBody() {
  BYTE buf[2];
  if (!ReadAll(buf, 2)) return ReadFailed(__LINE__, "Fehler ReadHeader Teil 1");
  m_wChannels = ByteReader(buf).U16();
  if (m_wChannels != 1) {
    AfxMessageBox("Fehler ReadHeader Datenfile enth\xE4lt mehr als 1 Kanal > Abbruch!");
    return DATAFILE_REPORT(-3, nullptr);
  }
  switch (m_wVersion) {
    case 4:
      return ReadBodyV4();
    case 5:
      return ReadBodyV5();
    default:  // ReadHeader lets no other version than 6 through
      return ReadBodyV6();
  }
}

// Four unused bytes, then the start fields in local time without tenths.
int CDataFile::ReadBodyV4() {
  // buf is sized for the 28 bytes of start fields; the first read only discards four bytes into
  // it.
  BYTE buf[28];
  if (!ReadAll(buf, 4)) return ReadFailed(__LINE__, "Fehler ReadHeader V4/1");
  if (!ReadAll(buf, 28)) return ReadFailed(__LINE__, "Fehler ReadHeader V4/2");
  datafile::ReadStartFields(buf, &m_Start);
  // The 28 bytes hold a tenths slot as well, which version 4 ignores.
  m_Start.nTenths = 0;
  if (ReadChannelSetup() < 0 || ReadFirstRecord() < 0) return -1;
  // Version 4 stores no FILETIME, so it is derived from the local fields; fields that the
  // conversion refuses leave it 0.
  m_nStartFileTime = StartFieldsAsFileTime(m_Start);
  TakeStartFileTime();
  return 0;
}

// The start as Unix seconds (UTC), then 20 bytes kept as they are.
int CDataFile::ReadBodyV5() {
  BYTE buf[4];
  if (!ReadAll(buf, 4)) return ReadFailed(__LINE__, "Fehler ReadHeader V5/1");
  // Unix seconds to 100 ns units from the FILETIME epoch: 1 s gives 10,000,000 plus
  // kUnixEpochAs100ns.
  const std::int64_t utc = static_cast<std::int64_t>(ByteReader(buf).U32()) * 10000000LL + platform::kUnixEpochAs100ns;
  FILETIME ftUtc{static_cast<DWORD>(utc), static_cast<DWORD>(static_cast<std::uint64_t>(utc) >> 32)};
  FILETIME ftLocal{};
  SYSTEMTIME st{};
  // Turned into local time so that m_Start holds local fields as in versions 4 and 6.
  if (!FileTimeToLocalFileTime(&ftUtc, &ftLocal) || !FileTimeToSystemTime(&ftLocal, &st)) {
    return ReadFailed(__LINE__, "Fehler ReadHeader V5/1");
  }
  m_Start = DataFileStart{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, 0};
  if (!ReadAll(m_V5Block, sizeof m_V5Block)) return DATAFILE_REPORT(-1, nullptr);
  if (ReadChannelSetup() < 0 || ReadFirstRecord() < 0) return -1;
  // Rebuilt from the local fields rather than from utc, so the stored start is local time as in
  // the other versions.
  m_nStartFileTime = StartFieldsAsFileTime(m_Start);
  TakeStartFileTime();
  return 0;
}

// The start as local FILETIME and as fields with tenths; the user behind
// the plot parameters.
int CDataFile::ReadBodyV6() {
  BYTE buf[28];
  if (!ReadAll(buf, 8)) return ReadFailed(__LINE__, "Fehler ReadHeader V6/1");
  // Version 6 stores the FILETIME itself; it is taken as stored, not recomputed from the fields.
  m_nStartFileTime = ByteReader(buf).U64();
  if (!ReadAll(buf, 28)) return ReadFailed(__LINE__, "Fehler ReadHeader V6/2");
  datafile::ReadStartFields(buf, &m_Start);
  // The tenths are the seventh 32-bit field, at byte 24.
  m_Start.nTenths = ByteReader(buf + 24).U32();
  if (ReadChannelSetup() < 0) return -1;
  // Only version 6 stores the user name, between the channel setup and the records; it is
  // terminated inside its buffer.
  if (!ReadAll(m_szUserName, sizeof m_szUserName)) return ReadFailed(__LINE__, "Fehler ReadHeader User");
  m_szUserName[sizeof m_szUserName - 1] = 0;
  if (ReadFirstRecord() < 0) return -1;
  TakeStartFileTime();
  return 0;
}

// Interval, channel parameters and plot parameters: alike in every version.
int CDataFile::ReadChannelSetup() {
  // buf is reused for the 4-byte interval and the 16 bytes after the plot parameters, so
  // CHANPARA_SIZE must be at least 16.
  BYTE buf[CHANPARA_SIZE];
  if (!ReadAll(buf, 4)) return ReadFailed(__LINE__, "Fehler ReadHeader nMeaInvSec");
  m_nMeaInvSec = ByteReader(buf).U32();
  if (!ReadAll(buf, CHANPARA_SIZE)) return ReadFailed(__LINE__, "Fehler ReadHeader Channel Para");
  ByteReader cp(buf);
  datafile::GetChannelParaFrom(cp, m_ChannelPara);
  if (!ReadAll(m_PlotPara.data, sizeof m_PlotPara.data) || !ReadAll(buf, 16)) {
    return ReadFailed(__LINE__, "Fehler ReadHeader Plot Para");
  }
  return 0;
}

// The record count from the file's length, and the first record, whose time
// gives the first counter.
int CDataFile::ReadFirstRecord() {
  const DWORD length = GetLength();
  // A file shorter than its data offset counts as empty; only whole records are counted: 100 data
  // bytes of 8-byte records give 12, the last 4 bytes ignored.
  m_nDataLength = length > m_nDataOffset ? length - m_nDataOffset : 0;
  m_nRecords = m_nRecordSize < 1 ? 0 : m_nDataLength / m_nRecordSize;

  if (!SeekTo(m_nDataOffset)) return DATAFILE_REPORT(-1, nullptr);
  if (m_nRecords > 0) {
    BYTE buf[DATAFILE_RECORD_SIZE];
    // Only time and value, the first 8 bytes of the record, are read.
    if (!ReadAll(buf, 8)) return DATAFILE_REPORT(-1, nullptr);
    ByteReader rec(buf);
    m_nReadTime = rec.U32();
    m_fReadValue = rec.F32();
  }
  // Time 30 with interval 10 gives counter 4; interval 0 gives 1. With no records m_nReadTime is
  // not set here, so its earlier value is used.
  m_nFirstCounter = m_nMeaInvSec < 1 ? 1 : m_nReadTime / m_nMeaInvSec + 1;
  return 0;
}

void CDataFile::TakeStartFileTime() {
  // The 64-bit start is split into its low and high halves; the text is formatted from the
  // resulting system time.
  FileTimeToSysTime(static_cast<DWORD>(m_nStartFileTime), static_cast<DWORD>(m_nStartFileTime >> 32), &m_StartTime);
  FormatSystemTime(&m_StartTime, m_szStartText, sizeof m_szStartText, 1);
}

// Loops because read may return fewer bytes than asked; EINTR is retried, and end of file before
// len bytes gives false with part of the data already stored.
bool CDataFile::ReadAll(void* data, std::size_t len) {
  BYTE* p = static_cast<BYTE*>(data);
  while (len > 0) {
    const ssize_t n = ::read(m_File.fd, p, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

int CDataFile::LoadData() {
  if (!m_bOpen) return DATAFILE_REPORT(-1, nullptr);
  FreeData();
  // m_nDataOffset and m_nDataLength come from ReadHeader, which has to run first.
  if (!SeekTo(m_nDataOffset)) return DATAFILE_REPORT(-1, nullptr);
  m_pData = std::make_unique<BYTE[]>(static_cast<size_t>(m_nDataLength) + 10);
  if (!ReadAll(m_pData.get(), m_nDataLength)) {
    // A short read frees the buffer, so GetRecord then returns -1.
    FreeData();
    return DATAFILE_REPORT(-1, nullptr);
  }
  return 0;
}

int CDataFile::GetRecord(int index) {
  if (!m_pData || !m_bHeaderWritten) return -1;
  // The product is taken in 64 bits; with 96 data bytes and 8-byte records indexes 0 to 11 pass
  // and 12 gives -3.
  if (index < 0 || static_cast<std::uint64_t>(index) * m_nRecordSize >= m_nDataLength) return -3;
  ByteReader r(m_pData.get() + static_cast<size_t>(index) * m_nRecordSize);
  m_nReadTime = r.U32();
  m_fReadValue = r.F32();
  return 0;
}

void CDataFile::FreeData() { m_pData.reset(); }

DWORD CDataFile::GetLength() {
  if (!m_bOpen) return 0;
  struct stat st {};
  if (::fstat(m_File.fd, &st) != 0) return 0;
  // 0 when the file is closed or fstat fails; the size is cut to 32 bits.
  return static_cast<DWORD>(st.st_size);
}
