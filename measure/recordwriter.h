#pragma once
// Writes the running channels' data files away from the measuring cycle. Each
// open file has a writer thread of its own, so that a slow or hung disk (a
// pulled stick, a share that is gone) holds up its own file only. The header
// goes first, then the start time and the records in the order given; what
// waits when the thread comes back to the file goes out in one write with one
// flush: while the disk keeps up that is one record, flushed before the
// channel's next one is written.
//
// No caller ever waits for a disk: a file is closed by its thread once what
// was given to it is on disk. A failure stops the writes to the file; the file
// is cut back to its last whole record (one whose header failed is removed
// again), and the failure waits until its owner takes it. A thread shares its
// file's state with the owner, so that one that never comes back can be left
// behind at the program's end without anything it touches going away.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "measure/datafileio.h"
#include "platform/wintypes.h"

class CFileWriter {
 public:
  // Use CRecordWriter::Attach.
  CFileWriter(const DataFileRef& file, const std::string& name, const BYTE* header);
  CFileWriter(const CFileWriter&) = delete;
  CFileWriter& operator=(const CFileWriter&) = delete;

  // Queue the start block of the header (DATAFILE_STARTBLOCK_SIZE bytes) and
  // a record (DATAFILE_RECORD_SIZE bytes). Nothing is queued after Close or a
  // failure.
  void PutStartBlock(const BYTE* block);
  void PutRecord(const BYTE* record);
  // The failure, once: true when one came and was not taken before.
  bool TakeFailure(DataFileFailure* failure);
  // The thread closes the file once everything queued is on disk or has
  // failed; returns at once.
  void Close();
  bool IsClosed() const;
  // Waits until the file is closed, at most until the deadline; true once it is.
  bool WaitClosedUntil(std::chrono::steady_clock::time_point deadline) const;
  // Waits until everything queued is on disk or has failed.
  void Flush() const;
  // Everything queued is on disk or has failed: the thread waits for data.
  bool IsIdle() const;
  // One write of the thread (a batch with its flush), in milliseconds of the
  // program's monotonic clock.
  struct WriteSpan {
    std::int64_t begun;
    std::int64_t ended;
  };
  // What its owner sees at a look: when the write under way began (none
  // while the thread waits for data; a disk that does not answer keeps one
  // out), and the writes done since the last look, oldest first, so that a
  // write that took long between two looks (the window held up, the end's
  // wait) is seen too. Taken together, so that no write is seen twice.
  struct Look {
    std::optional<std::int64_t> writeBegun;
    std::vector<WriteSpan> done;
  };
  Look TakeLook();
  // The path as given to the data file, for the texts.
  const std::string& GetName() const { return m_name; }

 private:
  friend class CRecordWriter;
  void Put(const BYTE* data, std::size_t length, bool startBlock);
  bool Idle() const { return m_header.empty() && m_startBlock.empty() && m_records.empty() && !m_writing; }
  static void Run(const std::shared_ptr<CFileWriter>& self);

  const DataFileRef m_file;  // the thread's own: it closes the descriptor
  const std::string m_name;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;          // data queued, or the close
  mutable std::condition_variable m_done;  // a batch is on disk, or the file closed
  std::string m_header;                    // empty: written, or failed
  std::string m_startBlock;                // empty: none waits
  std::string m_records;
  bool m_writing = false;  // the thread writes a batch now
  std::int64_t m_writeBegun = 0;  // of that batch
  std::vector<WriteSpan> m_doneWrites;  // since the owner's last look: it looks every cycle
  bool m_closing = false;
  bool m_closed = false;
  bool m_failed = false;
  bool m_failureTaken = false;
  DataFileFailure m_failure;
};

class CRecordWriter {
 public:
  CRecordWriter() = default;
  // Closes every file after its queued data, without waiting.
  ~CRecordWriter();
  CRecordWriter(const CRecordWriter&) = delete;
  CRecordWriter& operator=(const CRecordWriter&) = delete;

  // Takes an open data file and the DATAFILE_HEADER_SIZE bytes of its header
  // (data offset 0): its thread writes the header first. The descriptor is the
  // writer's from now on; name is the path as the texts show it. Null when the
  // system refuses the file a thread (a process limit): the descriptor stays
  // the caller's, and *error (when given) holds the system's error number.
  std::shared_ptr<CFileWriter> Attach(const DataFileRef& file, const std::string& name, const BYTE* header,
                                      int* error = nullptr);
  // A file not yet closed is the file at that path (as on disk): the same
  // file under any name, a hard link or another spelling of the path too.
  bool HoldsFileAt(const std::string& path);
  // Waits until everything queued for every file is on disk or has failed.
  void Flush();
  // The same, but for the files whose flushes a hook holds (see
  // CDataFileFlushHook): tests that move the clock by hand wait so before
  // they move it, so that a write takes no time on that clock unless they
  // hold it.
  void FlushUnlessHeld();
  // The end: every file is closed once its queued data is on disk, waiting at
  // most the bound for all of them. The names of the files that were not
  // closed by then, whose last records may be lost; they are left to their
  // threads.
  std::vector<std::string> CloseAll(std::chrono::milliseconds bound);
  // A file is still open.
  bool IsRunning();

 private:
  // Forgets the closed files.
  void Prune();

  std::vector<std::shared_ptr<CFileWriter>> m_files;  // the cycle's thread only
};

// Stand-in for a system that refuses threads, in tests: while not 0, a
// writer's thread cannot be made and Attach fails with this error number.
void SetWriterThreadFailure(int error);
