// The data file object itself: its settings, and opening and closing the
// file. The writer and the reader are in datafile_writer.cpp and
// datafile_reader.cpp, the byte layout they share in datafile_layout.h.
#include "measure/qorn_datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "measure/datafile_layout.h"
#include "measure/recordwriter.h"
#include "platform/fspath.h"
#include "platform/syserror.h"
#include "tools_source/strtools.h"

namespace {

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

}  // namespace

CDataFile::CDataFile()
    : m_bOpen(0), m_nOpenCause(0), m_nOpenOsError(0), m_bCopyClosing(0) {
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
  m_bHeaderFailed = src.m_bHeaderFailed;
  m_nShownHang = src.m_nShownHang;
  // The copy is never open and owns no records: close what this object held.
  FreeData();
  CloseFile();
  m_bCopyClosing = src.IsClosing();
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
  m_bHeaderFailed = 0;
  m_nShownHang = kShownAnswers;
  m_Hangs = CRecurringOutage();
  m_nHungBoundMs = INT64_MAX;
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
  // A file of an earlier run that its writer still closes is left to it,
  // and so is a hang of its disk: the program's end names that file.
  m_pWriter.reset();
  m_nShownHang = kShownAnswers;
  m_Hangs = CRecurringOutage();
  m_bCopyClosing = 0;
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
  std::string onDisk;
  struct stat st {};
  if (path != nullptr && *path != 0) {
    onDisk = ToSystemPath(path);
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
      osText = SystemErrorText(err);
    }
    if (osText.size() > 254) osText.resize(254);
    const std::string text = StrFormat("File Open: (%d) - %s - %s", m_nOpenCause, osText.c_str(),
                                    CLogFile::GetFileCauseText(m_nOpenCause));
    Add(text.c_str(), m_nOpenCause > 0 ? m_nOpenCause : 0, 0);
    return DATAFILE_REPORT(-1, StrFormat(kOpenFailedText, path != nullptr ? path : "", osText.c_str()).c_str());
  }
  // A regular file does not block; the flag only goes so that nothing else
  // sees it.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  m_File.fd = fd;
  m_File.path = std::move(onDisk);
  m_File.dev = static_cast<std::uint64_t>(st.st_dev);
  m_File.ino = static_cast<std::uint64_t>(st.st_ino);
  m_strPath = path;
  m_nOpenCause = 0;
  m_nOpenOsError = 0;
  m_bOpen = 1;
  m_bHeaderWritten = 0;
  m_bWriteError = 0;
  m_strWriteError.clear();
  m_nRecordsKept = 0;
  m_bWriteErrorUntold = 0;
  m_bHeaderFailed = 0;
  return 0;
}

void CDataFile::Close() {
  CloseFile();
  m_bHeaderWritten = 0;
}

void CDataFile::CloseFile() {
  if (m_pWriter != nullptr) {
    // The descriptor is the writer's: it closes it once the records given
    // to it are on disk.
    m_pWriter->Close();
    m_File = DataFileRef{};
    m_bOpen = 0;
    TakeClosed();
    return;
  }
  if (m_bOpen) {
    // Everything is flushed per record; a failing close loses nothing more.
    ::close(m_File.fd);
    m_File = DataFileRef{};
    m_bOpen = 0;
  }
}

void CDataFile::Discard() {
  const std::string ours = m_bOpen && DataFileStillAtPath(m_File) ? m_File.path : std::string();
  Close();
  if (!ours.empty()) ::unlink(ours.c_str());
}

bool CDataFile::SeekTo(std::uint64_t pos) {
  return ::lseek(m_File.fd, static_cast<off_t>(pos), SEEK_SET) == static_cast<off_t>(pos);
}
