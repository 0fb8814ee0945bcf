#pragma once
// The writes into an open data file: the header, the start time and the
// records, each batch flushed once. Used by the channel on its own thread and
// by the record writer's threads alike; nothing here touches a channel.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

// The open file as a writer needs it: its descriptor, and the path and
// identity it was opened under (a file no longer at its path is lost).
struct DataFileRef {
  int fd = -1;
  std::string path;  // as on disk
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
};

// A write that failed: what was done, why, where it was found, and the whole
// records that the file holds after it was cut back.
struct DataFileFailure {
  const char* what = "";
  std::string cause;
  int line = 0;
  const char* source = "";
  DWORD records = 0;
  bool header = false;  // the header failed: the file was removed again
};

// Stand-in for slow, hung or failing storage in tests and benchmarks: runs on
// the flushing thread before every flush of a data file (path as on disk); a
// non-zero result fails the flush with that error number.
class CDataFileFlushHook {
 public:
  virtual int BeforeFlush(const std::string& path) = 0;
  // The hook holds this file's flushes for now, as a disk that does not
  // answer: nothing that orders by the writes may wait for them.
  virtual bool Holds(const std::string& /*path*/) const { return false; }

 protected:
  ~CDataFileFlushHook() = default;
};
// nullptr removes it, and returns once no flush is inside the old hook any more.
void SetDataFileFlushHook(CDataFileFlushHook* hook);
// A hook holds this file's flushes (path as on disk).
bool DataFileFlushHeld(const std::string& path);

// The cause of a failed write or flush, in German where the user meets it.
std::string WriteCauseText(int err);

// Writes all len bytes at *pos, which moves on with them, or without pos at
// the file's own offset (as the header is written); false with errno set.
bool WriteAllBytes(int fd, const void* data, std::size_t len, off_t* pos = nullptr);

// Flushes the file's data to the device (through the hook); false with errno set.
bool FlushDataFile(const DataFileRef& file);
// The open file is still the one that its path names.
bool DataFileStillAtPath(const DataFileRef& file);

// Writes the 36-byte start block (when given) at its place in the header,
// appends the records, then flushes once. On failure the file is cut back to
// its last whole record, so that a reader never meets a torn one, and false
// comes back with the failure.
bool WriteDataFileData(const DataFileRef& file, const BYTE* startBlock, const BYTE* records, std::size_t length,
                       DataFileFailure* failure);

// Writes the DATAFILE_HEADER_SIZE bytes of a header whose data offset is 0 at
// the file's start, then its data offset, then flushes once: a header cut
// short is never taken for a whole one. False with the failure.
bool WriteDataFileHeader(const DataFileRef& file, const BYTE* header, DataFileFailure* failure);

// Removes the file from its path when it is still the file there.
void RemoveDataFile(const DataFileRef& file);
