#include "measure/qorn_datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "measure/recordwriter.h"
#include "platform/clock.h"
#include "platform/fspath.h"
#include "platform/msgbox.h"
#include "tools_source/logfile.h"
#include "tools_source/strtools.h"
#include "tools_source/timetools.h"

namespace {

// Little-endian serialisation, independent of the host's byte order and of
// structure packing.
class ByteWriter {
 public:
  explicit ByteWriter(BYTE* p) : m_p(p) {}
  void U16(WORD v) {
    for (int i = 0; i < 2; ++i) *m_p++ = static_cast<BYTE>(v >> (8 * i));
  }
  void U32(DWORD v) {
    for (int i = 0; i < 4; ++i) *m_p++ = static_cast<BYTE>(v >> (8 * i));
  }
  void U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) *m_p++ = static_cast<BYTE>(v >> (8 * i));
  }
  void F32(float f) {
    DWORD v;
    std::memcpy(&v, &f, sizeof v);
    U32(v);
  }
  void F64(double d) {
    std::uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    U64(v);
  }
  void Bytes(const void* src, std::size_t n) {
    std::memcpy(m_p, src, n);
    m_p += n;
  }
  void Zeros(std::size_t n) {
    std::memset(m_p, 0, n);
    m_p += n;
  }

 private:
  BYTE* m_p;
};

class ByteReader {
 public:
  explicit ByteReader(const BYTE* p) : m_p(p) {}
  WORD U16() {
    WORD v = 0;
    for (int i = 0; i < 2; ++i) v = static_cast<WORD>(v | (static_cast<WORD>(*m_p++) << (8 * i)));
    return v;
  }
  DWORD U32() {
    DWORD v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<DWORD>(*m_p++) << (8 * i);
    return v;
  }
  std::uint64_t U64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(*m_p++) << (8 * i);
    return v;
  }
  float F32() {
    const DWORD v = U32();
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
  }
  double F64() {
    const std::uint64_t v = U64();
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
  }
  void Bytes(void* dst, std::size_t n) {
    std::memcpy(dst, m_p, n);
    m_p += n;
  }
  void Skip(std::size_t n) { m_p += n; }

 private:
  const BYTE* m_p;
};

void PutChannelPara(ByteWriter& w, const ChannelPara& cp) {
  w.Bytes(cp.szName, sizeof cp.szName);
  w.U32(cp.nCode);
  w.Bytes(cp.reserved1, sizeof cp.reserved1);
  w.Bytes(cp.szUnit, sizeof cp.szUnit);
  w.Bytes(cp.szComment, sizeof cp.szComment);
  w.Bytes(cp.reserved2, sizeof cp.reserved2);
  for (double d : cp.dParam) w.F64(d);
}

void GetChannelParaFrom(ByteReader& r, ChannelPara& cp) {
  r.Bytes(cp.szName, sizeof cp.szName);
  cp.nCode = r.U32();
  r.Bytes(cp.reserved1, sizeof cp.reserved1);
  r.Bytes(cp.szUnit, sizeof cp.szUnit);
  r.Bytes(cp.szComment, sizeof cp.szComment);
  r.Bytes(cp.reserved2, sizeof cp.reserved2);
  for (double& d : cp.dParam) d = r.F64();
  // A file written elsewhere may fill a field to its end.
  cp.szName[sizeof cp.szName - 1] = 0;
  cp.szUnit[sizeof cp.szUnit - 1] = 0;
  cp.szComment[sizeof cp.szComment - 1] = 0;
}

// The framework's file-exception causes, from the system's error number.
enum FileCause {
  kCauseNone = 0,
  kCauseGeneric = 1,
  kCauseFileNotFound = 2,
  kCauseBadPath = 3,
  kCauseTooManyOpenFiles = 4,
  kCauseAccessDenied = 5,
  kCauseHardIO = 10,
  kCauseSharingViolation = 11,
  kCauseDiskFull = 13,
};

int CauseFromErrno(int err, bool bCreate) {
  switch (err) {
    case ENOENT:
      // When creating, a missing entry can only be a folder of the path.
      return bCreate ? kCauseBadPath : kCauseFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kCauseBadPath;
    case EMFILE:
    case ENFILE:
      return kCauseTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kCauseAccessDenied;
    case EBUSY:
    case ETXTBSY:
      return kCauseSharingViolation;
    case ENOSPC:
    case EDQUOT:
      return kCauseDiskFull;
    case EIO:
      return kCauseHardIO;
    default:
      return kCauseGeneric;
  }
}

const char kNotRegularText[] = "Keine normale Datei (Ordner, Pipe oder Ger\xE4t)";
const char kOpenFailedText[] = "Datenfile <%s> nicht ge\xF6" "ffnet: %s";
const char kNotOpenText[] = "Datenfile nicht ge\xF6" "ffnet - %s nicht geschrieben";
const char kNoHeaderText[] = "Datenfile <%s> - Kopf fehlt - %s nicht geschrieben";

// The six calendar fields of a stored start time, each 32-bit.
void ReadStartFields(const BYTE* p, DataFileStart* start) {
  ByteReader f(p);
  start->nYear = f.U32();
  start->nMonth = f.U32();
  start->nDay = f.U32();
  start->nHour = f.U32();
  start->nMinute = f.U32();
  start->nSecond = f.U32();
}

}  // namespace

CDataFile::CDataFile()
    : m_bOpen(0), m_nOpenCause(0), m_nOpenOsError(0), m_fd(-1), m_nFileDev(0), m_nFileIno(0), m_pWriter(nullptr) {
  Init();
}

CDataFile::~CDataFile() {
  FreeData();
  Close();
}

CDataFile& CDataFile::operator=(const CDataFile& src) {
  if (this != &src) Copy(src);
  return *this;
}

void CDataFile::Copy(const CDataFile& src) {
  if (this == &src) return;
  m_nDataOffset = src.m_nDataOffset;
  m_nRecordSize = src.m_nRecordSize;
  m_wTag = src.m_wTag;
  m_wVersion = src.m_wVersion;
  m_nStartTimePos = src.m_nStartTimePos;
  m_wChannels = src.m_wChannels;
  m_Start = src.m_Start;
  m_nStartFileTime = src.m_nStartFileTime;
  m_nFirstCounter = src.m_nFirstCounter;
  m_nMeaInvSec = src.m_nMeaInvSec;
  std::memcpy(m_szWrittenUser, src.m_szWrittenUser, sizeof m_szWrittenUser);
  std::memcpy(m_szUserName, src.m_szUserName, sizeof m_szUserName);
  m_ChannelPara = src.m_ChannelPara;
  m_PlotPara = src.m_PlotPara;
  m_StartTime = src.m_StartTime;
  std::memcpy(m_szStartText, src.m_szStartText, sizeof m_szStartText);
  m_nRecordTime = src.m_nRecordTime;
  m_fRecordValue = src.m_fRecordValue;
  m_nRecords = src.m_nRecords;
  m_nDataLength = src.m_nDataLength;
  m_nReadTime = src.m_nReadTime;
  m_fReadValue = src.m_fReadValue;
  std::memcpy(m_V5Block, src.m_V5Block, sizeof m_V5Block);
  m_nTimeSize = src.m_nTimeSize;
  m_nValueSize = src.m_nValueSize;
  m_nFlushCount = src.m_nFlushCount;
  m_nFlushInterval = src.m_nFlushInterval;
  m_bHeaderWritten = src.m_bHeaderWritten;
  // A copy shows the failure too, so that every table of the channel tells it.
  m_bWriteError = src.m_bWriteError;
  m_strWriteError = src.m_strWriteError;
  m_nRecordsKept = src.m_nRecordsKept;
  m_bWriteErrorUntold = 0;
  // The copy is never open and owns no records: close what this object held.
  FreeData();
  CloseFile();
}

void CDataFile::Init() {
  m_bHeaderWritten = 0;
  m_nDataOffset = 0;
  m_nRecordSize = 0;
  m_wTag = 0;
  m_wVersion = 0;
  m_nStartTimePos = 0;
  m_wChannels = 0;
  m_nRecords = 0;
  m_nDataLength = 0;
  m_Start = DataFileStart{};
  m_nReadTime = 0;
  m_fReadValue = 0.0f;
  std::memset(m_V5Block, 0, sizeof m_V5Block);
  std::memset(m_szWrittenUser, 0, sizeof m_szWrittenUser);
  std::memset(&m_PlotPara, 0, sizeof m_PlotPara);
  m_nMeaInvSec = 0;
  m_nStartFileTime = 0;
  m_nFirstCounter = 0;
  std::memset(m_szUserName, 0, sizeof m_szUserName);
  std::memset(&m_ChannelPara, 0, sizeof m_ChannelPara);
  m_StartTime = SYSTEMTIME{};
  std::memset(m_szStartText, 0, sizeof m_szStartText);
  m_fRecordValue = 0.0f;
  m_nRecordTime = 0;
  m_nTimeSize = 4;
  m_nValueSize = 4;
  m_nFlushCount = 1;
  m_nFlushInterval = 1;
  m_bWriteError = 0;
  m_strWriteError.clear();
  m_nRecordsKept = 0;
  m_bWriteErrorUntold = 0;
  SetDefaultParams();
}

void CDataFile::SetDefaultParams() {
  m_ChannelPara.dParam[0] = 0.0;
  m_ChannelPara.dParam[1] = 1.0;
  m_ChannelPara.dParam[2] = 0.0;
  m_ChannelPara.dParam[3] = 100.0;
}

void CDataFile::SetName(LPCSTR text) {
  if (text != nullptr) CopyFixedField(m_ChannelPara.szName, CHANPARA_NAME_SIZE, text);
}

void CDataFile::SetUnit(LPCSTR text) {
  if (text != nullptr) CopyFixedField(m_ChannelPara.szUnit, CHANPARA_UNIT_SIZE, text);
}

void CDataFile::SetComment(LPCSTR text) {
  if (text != nullptr) CopyFixedField(m_ChannelPara.szComment, CHANPARA_COMMENT_SIZE, text);
}

int CDataFile::Open(LPCSTR path, BOOL bWrite, BOOL bRead, BOOL bText, BOOL bCreate, BOOL bNoTruncate) {
  (void)bText;  // text and binary mode are the same here
  Close();
  int flags = O_CLOEXEC;
  if (bWrite && bRead) {
    flags |= O_RDWR;
  } else if (bWrite) {
    flags |= O_WRONLY;
  } else {
    flags |= O_RDONLY;
  }
  if (bCreate) {
    flags |= O_CREAT;
    if (!bNoTruncate) flags |= O_TRUNC;
  }

  // Never waits: a pipe without a reader would block the open, a device
  // would take the records. Whatever is not a regular file is refused.
  int fd = -1;
  int err = ENOENT;
  bool notRegular = false;
  if (path != nullptr && *path != 0) {
    const std::string onDisk = ToSystemPath(path);
    struct stat st {};
    if (::stat(onDisk.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      notRegular = true;
    } else {
      fd = ::open(onDisk.c_str(), flags | O_NONBLOCK, 0666);
      err = errno;
      if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
        notRegular = true;
      }
    }
  }
  if (fd < 0) {
    std::string osText;
    if (notRegular) {
      m_nOpenOsError = 0;
      m_nOpenCause = kCauseAccessDenied;
      osText = kNotRegularText;
    } else {
      m_nOpenOsError = err;
      m_nOpenCause = CauseFromErrno(err, bCreate != 0);
      osText = std::strerror(err);
    }
    if (osText.size() > 254) osText.resize(254);
    const std::string text = StrFormat("File Open: (%d) - %s - %s", m_nOpenCause, osText.c_str(),
                                    CLogFile::GetFileErrorText(m_nOpenCause));
    Add(text.c_str(), m_nOpenCause > 0 ? m_nOpenCause : 0, 0);
    return REPORT(-1, StrFormat(kOpenFailedText, path != nullptr ? path : "", osText.c_str()).c_str());
  }
  // A regular file does not block; the flag only goes so that nothing else
  // sees it.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct stat st {};
  ::fstat(fd, &st);
  m_nFileDev = static_cast<std::uint64_t>(st.st_dev);
  m_nFileIno = static_cast<std::uint64_t>(st.st_ino);
  m_fd = fd;
  m_strPath = path;
  m_nOpenCause = 0;
  m_nOpenOsError = 0;
  m_bOpen = 1;
  m_bHeaderWritten = 0;
  m_bWriteError = 0;
  m_strWriteError.clear();
  m_nRecordsKept = 0;
  m_bWriteErrorUntold = 0;
  return 0;
}

void CDataFile::Close() {
  CloseFile();
  m_bHeaderWritten = 0;
}

void CDataFile::CloseFile() {
  if (m_pWriter != nullptr) {
    // Only what is on disk is closed: the writer may still hold records.
    DataFileFailure failure;
    if (m_pWriter->Detach(this, &failure)) ApplyWriteFailure(failure);
    m_pWriter = nullptr;
  }
  if (m_bOpen) {
    // Everything is flushed per record; a failing close loses nothing more.
    ::close(m_fd);
    m_fd = -1;
    m_bOpen = 0;
  }
}

void CDataFile::Discard() {
  const bool ours = m_bOpen && DataFileStillAtPath(FileRef());
  Close();
  if (ours) ::unlink(ToSystemPath(m_strPath).c_str());
}

DataFileRef CDataFile::FileRef() const {
  DataFileRef ref;
  ref.fd = m_fd;
  ref.path = ToSystemPath(m_strPath);
  ref.dev = m_nFileDev;
  ref.ino = m_nFileIno;
  return ref;
}

void CDataFile::UseRecordWriter(CRecordWriter* pWriter) {
  if (!m_bOpen || !m_bHeaderWritten || m_pWriter != nullptr || pWriter == nullptr) return;
  m_pWriter = pWriter;
  m_pWriter->Attach(this, FileRef());
}

BOOL CDataFile::TakeWriterFailure() {
  DataFileFailure failure;
  if (m_pWriter == nullptr || !m_pWriter->TakeFailure(this, &failure)) return FALSE;
  const BYTE before = m_bWriteError;
  ApplyWriteFailure(failure);
  return !before;
}

BOOL CDataFile::TakeUntoldWriteError() {
  const BOOL untold = m_bWriteErrorUntold;
  m_bWriteErrorUntold = 0;
  return untold;
}

int CDataFile::WriteFailed(int line, const char* what) {
  DataFileFailure failure;
  failure.what = what;
  failure.cause = WriteCauseText(errno);
  failure.line = line;
  failure.source = __FILE__;
  return ApplyWriteFailure(failure);
}

int CDataFile::ApplyWriteFailure(const DataFileFailure& failure) {
  if (!m_bWriteError) {
    m_bWriteError = 1;
    m_bWriteErrorUntold = 1;
    m_strWriteError = failure.cause;
    m_nRecordsKept = failure.records;
    const std::string text =
        StrFormat("Datenfile <%s> - %s fehlgeschlagen: %s", m_strPath.c_str(), failure.what, m_strWriteError.c_str());
    g_LogFile.Report(-3, text.c_str(), failure.line, failure.source, FALSE, FALSE);
  }
  return -3;
}

bool CDataFile::WriteAll(const void* data, std::size_t len) {
  const BYTE* p = static_cast<const BYTE*>(data);
  while (len > 0) {
    const ssize_t n = ::write(m_fd, p, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

bool CDataFile::SeekTo(std::uint64_t pos) {
  return ::lseek(m_fd, static_cast<off_t>(pos), SEEK_SET) == static_cast<off_t>(pos);
}

bool CDataFile::ReadAll(void* data, std::size_t len) {
  BYTE* p = static_cast<BYTE*>(data);
  while (len > 0) {
    const ssize_t n = ::read(m_fd, p, len);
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

int CDataFile::WriteHeader() {
  if (!m_bOpen) return REPORT(-1, StrFormat(kNotOpenText, "Kopf").c_str());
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

  if (!SeekTo(0)) return WriteFailed(__LINE__, "Positionieren");
  if (!WriteAll(header, sizeof header)) return WriteFailed(__LINE__, "Schreiben");

  BYTE offset[4];
  ByteWriter(offset).U32(DATAFILE_HEADER_SIZE);
  if (!SeekTo(0)) return WriteFailed(__LINE__, "Positionieren");
  if (!WriteAll(offset, sizeof offset)) return WriteFailed(__LINE__, "Schreiben");
  m_nDataOffset = DATAFILE_HEADER_SIZE;

  if (!FlushDataFile(m_fd)) return WriteFailed(__LINE__, "Flush");
  m_bHeaderWritten = 1;
  m_nFlushCount = m_nFlushInterval;
  return 0;
}

int CDataFile::WriteStartTime(const SYSTEMTIME* pTime) {
  if (!m_bOpen) return REPORT(-1, StrFormat(kNotOpenText, "Startzeit").c_str());
  if (!m_bHeaderWritten) return REPORT(-1, StrFormat(kNoHeaderText, m_strPath.c_str(), "Startzeit").c_str());
  if (pTime == nullptr) return REPORT(-2, "Datenfile - keine Startzeit angegeben");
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
  if (!m_bOpen) return REPORT(-1, StrFormat(kNotOpenText, "Messwert").c_str());
  if (!m_bHeaderWritten) return REPORT(-2, StrFormat(kNoHeaderText, m_strPath.c_str(), "Messwert").c_str());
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
    if (startBlock != nullptr) m_pWriter->PutStartBlock(this, startBlock);
    if (record != nullptr) m_pWriter->PutRecord(this, record);
    return 0;
  }
  DataFileFailure failure;
  if (!WriteDataFileData(FileRef(), startBlock, record, record != nullptr ? DATAFILE_RECORD_SIZE : 0, &failure)) {
    return ApplyWriteFailure(failure);
  }
  return 0;
}

// ---- Reader ----

int CDataFile::ReadHeader() {
  if (!m_bOpen) return REPORT(-1, nullptr);
  m_bHeaderWritten = 0;

  BYTE head[12];
  if (!SeekTo(0) || !ReadAll(head, sizeof head)) {
    AfxMessageBox("Fehler ReadHeader Teil 1");
    return REPORT(-3, nullptr);
  }
  ByteReader r(head);
  m_nDataOffset = r.U32();
  m_nRecordSize = r.U32();
  m_wTag = r.U16();
  m_wVersion = r.U16();

  if (m_wVersion == 3) {
    AfxMessageBox("Fehler ReadHeader Teil 1");
    return REPORT(-3, nullptr);
  }
  if (m_wVersion < 4 || m_wVersion > 6) {
    AfxMessageBox("Fehler ReadHeader Version nicht supported");
    return REPORT(-22, nullptr);
  }
  if (ReadBody() < 0) {
    AfxMessageBox("Fehler ReadHeader Teil 1");
    return REPORT(-3, nullptr);
  }
  m_bHeaderWritten = 1;
  return 0;
}

int CDataFile::ReadBody() {
  BYTE buf[CHANPARA_SIZE];

  if (!ReadAll(buf, 2)) {
    AfxMessageBox("Fehler ReadHeader Teil 1");
    return REPORT(-1, nullptr);
  }
  m_wChannels = ByteReader(buf).U16();
  if (m_wChannels != 1) {
    AfxMessageBox("Fehler ReadHeader Datenfile enth\xE4lt mehr als 1 Kanal > Abbruch!");
    return REPORT(-3, nullptr);
  }

  if (m_wVersion == 4) {
    if (!ReadAll(buf, 4)) {
      AfxMessageBox("Fehler ReadHeader V4/1");
      return REPORT(-1, nullptr);
    }
    if (!ReadAll(buf, 28)) {
      AfxMessageBox("Fehler ReadHeader V4/2");
      return REPORT(-1, nullptr);
    }
    ReadStartFields(buf, &m_Start);
    m_Start.nTenths = 0;
  } else if (m_wVersion == 5) {
    if (!ReadAll(buf, 4)) {
      AfxMessageBox("Fehler ReadHeader V5/1");
      return REPORT(-1, nullptr);
    }
    const std::int64_t utc = static_cast<std::int64_t>(ByteReader(buf).U32()) * 10000000LL + platform::kUnixEpochAs100ns;
    FILETIME ftUtc{static_cast<DWORD>(utc), static_cast<DWORD>(static_cast<std::uint64_t>(utc) >> 32)};
    FILETIME ftLocal{};
    SYSTEMTIME st{};
    if (!FileTimeToLocalFileTime(&ftUtc, &ftLocal) || !FileTimeToSystemTime(&ftLocal, &st)) {
      AfxMessageBox("Fehler ReadHeader V5/1");
      return REPORT(-1, nullptr);
    }
    m_Start = DataFileStart{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, 0};
    if (!ReadAll(m_V5Block, sizeof m_V5Block)) return REPORT(-1, nullptr);
  } else {
    if (!ReadAll(buf, 8)) {
      AfxMessageBox("Fehler ReadHeader V6/1");
      return REPORT(-1, nullptr);
    }
    m_nStartFileTime = ByteReader(buf).U64();
    if (!ReadAll(buf, 28)) {
      AfxMessageBox("Fehler ReadHeader V6/2");
      return REPORT(-1, nullptr);
    }
    ReadStartFields(buf, &m_Start);
    m_Start.nTenths = ByteReader(buf + 24).U32();
  }

  if (!ReadAll(buf, 4)) {
    AfxMessageBox("Fehler ReadHeader nMeaInvSec");
    return REPORT(-1, nullptr);
  }
  m_nMeaInvSec = ByteReader(buf).U32();
  if (!ReadAll(buf, CHANPARA_SIZE)) {
    AfxMessageBox("Fehler ReadHeader Channel Para");
    return REPORT(-1, nullptr);
  }
  ByteReader cp(buf);
  GetChannelParaFrom(cp, m_ChannelPara);
  if (!ReadAll(m_PlotPara.data, sizeof m_PlotPara.data) || !ReadAll(buf, 16)) {
    AfxMessageBox("Fehler ReadHeader Plot Para");
    return REPORT(-1, nullptr);
  }
  if (m_wVersion == 6) {
    if (!ReadAll(m_szUserName, sizeof m_szUserName)) {
      AfxMessageBox("Fehler ReadHeader User");
      return REPORT(-1, nullptr);
    }
    m_szUserName[sizeof m_szUserName - 1] = 0;
  }

  const DWORD length = GetLength();
  m_nDataLength = length > m_nDataOffset ? length - m_nDataOffset : 0;
  m_nRecords = m_nRecordSize < 1 ? 0 : m_nDataLength / m_nRecordSize;

  if (!SeekTo(m_nDataOffset)) return REPORT(-1, nullptr);
  if (m_nRecords > 0) {
    if (!ReadAll(buf, 8)) return REPORT(-1, nullptr);
    ByteReader rec(buf);
    m_nReadTime = rec.U32();
    m_fReadValue = rec.F32();
  }
  m_nFirstCounter = m_nMeaInvSec < 1 ? 1 : m_nReadTime / m_nMeaInvSec + 1;

  if (m_wVersion == 4 || m_wVersion == 5) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(m_Start.nYear);
    st.wMonth = static_cast<WORD>(m_Start.nMonth);
    st.wDay = static_cast<WORD>(m_Start.nDay);
    st.wHour = static_cast<WORD>(m_Start.nHour);
    st.wMinute = static_cast<WORD>(m_Start.nMinute);
    st.wSecond = static_cast<WORD>(m_Start.nSecond);
    st.wMilliseconds = static_cast<WORD>(m_Start.nTenths * 100);
    FILETIME ft{};
    if (SystemTimeToFileTime(&st, &ft)) {
      m_nStartFileTime = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    } else {
      m_nStartFileTime = 0;
    }
  }
  FileTimeToSysTime(static_cast<DWORD>(m_nStartFileTime), static_cast<DWORD>(m_nStartFileTime >> 32), &m_StartTime);
  FormatSystemTime(&m_StartTime, m_szStartText, sizeof m_szStartText, 1);
  return 0;
}

int CDataFile::LoadData() {
  if (!m_bOpen) return REPORT(-1, nullptr);
  FreeData();
  if (!SeekTo(m_nDataOffset)) return REPORT(-1, nullptr);
  m_pData = std::make_unique<BYTE[]>(static_cast<size_t>(m_nDataLength) + 10);
  if (!ReadAll(m_pData.get(), m_nDataLength)) {
    FreeData();
    return REPORT(-1, nullptr);
  }
  return 0;
}

int CDataFile::GetRecord(int index) {
  if (!m_pData || !m_bHeaderWritten) return -1;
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
  if (::fstat(m_fd, &st) != 0) return 0;
  return static_cast<DWORD>(st.st_size);
}
