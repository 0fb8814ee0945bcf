/*
 * Low-level file operations behind the data file: complete writes at an offset, appends, flushes,
 * a check that the path still names the opened file, and removal. A data write checks the path,
 * writes the start block at its fixed position, appends records at the end and flushes; any
 * failure cuts the file back to whole records and fills DataFileFailure. A process-wide hook can
 * hold or fail flushes; it is swapped under an exclusive lock.
 */
#include "measure/datafileio.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "measure/datafile_layout.h"
#include "measure/qorn_datafile.h"
#include "platform/syserror.h"

namespace {

// Flushes call the hook under the shared lock, so that a hook that goes
// waits for the flushes inside it.
std::shared_mutex s_flushHookMutex;
CDataFileFlushHook* s_flushHook = nullptr;

const char kGoneText[] = "Datei unter ihrem Pfad nicht mehr vorhanden (gel\xF6scht oder verschoben)";

// Whole records of a file of that size.
DWORD WholeRecords(std::uint64_t size) {
  // With 20 bytes after the header and 8-byte records this gives 2; a file no longer than the
  // header has none.
  if (size <= DATAFILE_HEADER_SIZE) return 0;
  return static_cast<DWORD>((size - DATAFILE_HEADER_SIZE) / DATAFILE_RECORD_SIZE);
}

}  // namespace

bool WriteAllBytes(int fd, const void* data, std::size_t len, off_t* pos) {
  const BYTE* p = static_cast<const BYTE*>(data);
  while (len > 0) {
    // With pos the bytes go to *pos, which advances, and the file offset stays; without it they go
    // at the current offset.
    const ssize_t n = pos != nullptr ? ::pwrite(fd, p, len, *pos) : ::write(fd, p, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      // A write of nothing is turned into EIO, so the caller's error text has a cause.
      errno = EIO;
      return false;
    }
    p += n;
    len -= static_cast<std::size_t>(n);
    if (pos != nullptr) *pos += n;
  }
  return true;
}

void SetDataFileFlushHook(CDataFileFlushHook* hook) {
  std::unique_lock<std::shared_mutex> lock(s_flushHookMutex);
  s_flushHook = hook;
}

bool DataFileFlushHeld(const std::string& path) {
  std::shared_lock<std::shared_mutex> lock(s_flushHookMutex);
  return s_flushHook != nullptr && s_flushHook->Holds(path);
}

std::string WriteCauseText(int err) { return SystemErrorText(err); }

bool FlushDataFile(const DataFileRef& file) {
  {
    std::shared_lock<std::shared_mutex> lock(s_flushHookMutex);
    if (s_flushHook != nullptr) {
      // A non-zero hook result counts as a failed flush with that errno, and fdatasync is not
      // called.
      if (const int err = s_flushHook->BeforeFlush(file.path); err != 0) {
        errno = err;
        return false;
      }
    }
  }
  // The shared lock ends before fdatasync, so a slow disk does not hold up SetDataFileFlushHook.
  if (::fdatasync(file.fd) == 0) return true;
  // Devices and pipes have nothing to synchronise.
  return errno == EINVAL || errno == EROFS;
}

bool DataFileStillAtPath(const DataFileRef& file) {
  struct stat st {};
  if (::stat(file.path.c_str(), &st) != 0) return false;
  // Device and inode must both match: a file deleted, moved or replaced under its path counts as
  // gone, as does a failed stat.
  return static_cast<std::uint64_t>(st.st_dev) == file.dev && static_cast<std::uint64_t>(st.st_ino) == file.ino;
}

bool WriteDataFileData(const DataFileRef& file, const BYTE* startBlock, const BYTE* records, std::size_t length,
                       DataFileFailure* failure) {
  auto fail = [&](int line, const char* what, const std::string& cause) {
    // Cut back to the last whole record: a reader must never meet a time
    // without its value. A header is never cut.
    struct stat st {};
    if (::fstat(file.fd, &st) == 0) {
      const auto size = static_cast<std::uint64_t>(st.st_size);
      const DWORD whole = WholeRecords(size);
      const std::uint64_t keep = DATAFILE_HEADER_SIZE + static_cast<std::uint64_t>(whole) * DATAFILE_RECORD_SIZE;
      if (size > keep) {
        // Failures of the cut or its sync are ignored; when fstat fails, records is left as it
        // was.
        if (::ftruncate(file.fd, static_cast<off_t>(keep)) == 0) ::fdatasync(file.fd);
      }
      failure->records = whole;
    }
    failure->what = what;
    failure->cause = cause;
    failure->line = line;
    failure->source = kDataFileSource;
    return false;
  };

  // Checked before every write, so nothing goes into a file that no longer stands at its path.
  if (!DataFileStillAtPath(file)) return fail(__LINE__, "Schreiben", kGoneText);
  if (startBlock != nullptr) {
    off_t pos = DATAFILE_OFS_STARTTIME;
    if (!WriteAllBytes(file.fd, startBlock, DATAFILE_STARTBLOCK_SIZE, &pos)) {
      return fail(__LINE__, "Schreiben", WriteCauseText(errno));
    }
  }
  if (length > 0) {
    // Records go at the current end, through pwrite at the offset lseek returned.
    const off_t end = ::lseek(file.fd, 0, SEEK_END);
    if (end < 0) return fail(__LINE__, "Positionieren", WriteCauseText(errno));
    off_t pos = end;
    if (!WriteAllBytes(file.fd, records, length, &pos)) return fail(__LINE__, "Schreiben", WriteCauseText(errno));
  }
  // The flush runs even when nothing was written.
  if (!FlushDataFile(file)) return fail(__LINE__, "Flush", WriteCauseText(errno));
  return true;
}

bool WriteDataFileHeader(const DataFileRef& file, const BYTE* header, DataFileFailure* failure) {
  auto fail = [&](int line, const char* what) {
    failure->what = what;
    failure->cause = WriteCauseText(errno);
    failure->line = line;
    failure->source = kDataFileSource;
    failure->records = 0;
    failure->header = true;
    return false;
  };
  off_t pos = 0;
  // The header goes out with its offset field 0, and only after all of it is written is the offset
  // set to the header size.
  if (!WriteAllBytes(file.fd, header, DATAFILE_HEADER_SIZE, &pos)) return fail(__LINE__, "Schreiben");
  BYTE offset[4];
  datafile::ByteWriter(offset).U32(DATAFILE_HEADER_SIZE);
  pos = 0;
  if (!WriteAllBytes(file.fd, offset, sizeof offset, &pos)) return fail(__LINE__, "Schreiben");
  if (!FlushDataFile(file)) return fail(__LINE__, "Flush");
  return true;
}

void RemoveDataFile(const DataFileRef& file) {
  // Unlinks only when the path still names this file, so a different file under that path is left
  // alone.
  if (DataFileStillAtPath(file)) ::unlink(file.path.c_str());
}
