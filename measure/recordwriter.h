#pragma once
// Writes the running channels' data files on a thread of its own, so that a
// slow disk never holds the measuring cycle: one thread for all files, each
// file's data in the order given. What waits for a file when the thread comes
// to it goes out in one write with one flush: while the disk keeps up that is
// one record, flushed before the channel's next one is written; when it does
// not, the files fall behind by one round of flushes and no further.
//
// Files are known by a key (the data file object). A failure stops the writes
// to that file; the file is cut back to its last whole record and the failure
// waits until its owner takes it.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "measure/datafileio.h"
#include "platform/wintypes.h"

class CRecordWriter {
 public:
  CRecordWriter() = default;
  // Writes what waits, then ends the thread.
  ~CRecordWriter();
  CRecordWriter(const CRecordWriter&) = delete;
  CRecordWriter& operator=(const CRecordWriter&) = delete;

  // Takes an open data file whose header is written; the thread starts with
  // the first file.
  void Attach(const void* key, const DataFileRef& file);
  // Queues the start block of the header (DATAFILE_STARTBLOCK_SIZE bytes) and
  // a record (DATAFILE_RECORD_SIZE bytes). Nothing is queued for a file that
  // has failed.
  void PutStartBlock(const void* key, const BYTE* block);
  void PutRecord(const void* key, const BYTE* record);
  // The file's failure, once: true when one came and was not taken before.
  bool TakeFailure(const void* key, DataFileFailure* failure);
  // Waits until everything queued for the file is on disk (or has failed)
  // and forgets the file; the caller may close it then. The thread ends with
  // the last file. True with a failure not taken before.
  bool Detach(const void* key, DataFileFailure* failure);
  // Waits until everything queued for every file is on disk or has failed.
  void Flush();

  bool IsRunning() const;

 private:
  struct Target {
    DataFileRef file;
    std::string startBlock;  // empty: none waits
    std::string records;
    bool queued = false;   // waits in m_ready
    bool writing = false;  // the thread writes it now
    bool failed = false;
    bool failureTaken = false;
    DataFileFailure failure;
  };

  void Put(const void* key, const BYTE* data, std::size_t length, bool startBlock);
  void Run();
  void StopThread(std::unique_lock<std::mutex>& lock);

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;  // data queued, or the end
  std::condition_variable m_done;  // a file's batch is on disk
  std::map<const void*, Target> m_targets;
  std::deque<const void*> m_ready;  // files with data waiting, in the order of their first datum
  bool m_stop = false;
  std::thread m_thread;
};
