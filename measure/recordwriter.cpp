/*
 * Runs one detached writer thread per data file and feeds it through a mutex-guarded queue in
 * CFileWriter. Put appends bytes and wakes the thread. Run swaps out the pending header, or else
 * the pending start block and records, writes them with the lock released, then records the
 * write's span and any failure and wakes the waiters on m_done. Close only sets a flag: the thread
 * closes the descriptor after the queue drains and then sets m_closed. CRecordWriter holds the
 * shared pointers for the cycle's thread, starts the threads in Attach and drops closed writers in
 * Prune.
 */
#include "measure/recordwriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "measure/qorn_datafile.h"
#include "platform/clock.h"

namespace {

// While nonzero, Attach throws this error number as a system_error before making a thread, so it
// takes the same path as a real refusal; it is atomic because it may be set from another thread.
std::atomic<int> s_threadFailure{0};

}  // namespace

void SetWriterThreadFailure(int error) { s_threadFailure = error; }

// Copies exactly DATAFILE_HEADER_SIZE bytes, so the caller's buffer need not outlive the call; the
// nonempty m_header is what makes the thread write the header before anything else.
CFileWriter::CFileWriter(const DataFileRef& file, const std::string& name, const BYTE* header)
    : m_file(file), m_name(name), m_header(reinterpret_cast<const char*>(header), DATAFILE_HEADER_SIZE) {}

void CFileWriter::PutStartBlock(const BYTE* block) { Put(block, DATAFILE_STARTBLOCK_SIZE, true); }

void CFileWriter::PutRecord(const BYTE* record) { Put(record, DATAFILE_RECORD_SIZE, false); }

// A start block replaces one still waiting, while records are appended in order, so a batch
// carries the latest start block and every record queued since the last swap; the notify comes
// after the lock is released.
void CFileWriter::Put(const BYTE* data, std::size_t length, bool startBlock) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Data given after a failure or Close is dropped without a word; the failure is learned only
    // through TakeFailure.
    if (m_failed || m_closing) return;
    const char* bytes = reinterpret_cast<const char*>(data);
    if (startBlock) {
      m_startBlock.assign(bytes, length);
    } else {
      m_records.append(bytes, length);
    }
  }
  m_wake.notify_one();
}

bool CFileWriter::TakeFailure(DataFileFailure* failure) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // m_failed stays true, so m_failureTaken is what makes this report once: a second call returns
  // false.
  if (!m_failed || m_failureTaken) return false;
  m_failureTaken = true;
  *failure = m_failure;
  return true;
}

void CFileWriter::Close() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The thread sees the flag at its next wake, writes what is still queued and only then closes
    // the descriptor.
    m_closing = true;
  }
  m_wake.notify_one();
}

bool CFileWriter::IsClosed() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_closed;
}

bool CFileWriter::WaitClosedUntil(std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The predicate form survives spurious wakes, and wait_until returns the predicate's value, so a
  // close that lands at the deadline still gives true.
  return m_done.wait_until(lock, deadline, [&] { return m_closed; });
}

void CFileWriter::Flush() const {
  std::unique_lock<std::mutex> lock(m_mutex);
  // Woken by the thread's notify_all after each batch and at the close; Idle also needs m_writing
  // false, so a batch already swapped out counts as queued until its write returns.
  m_done.wait(lock, [&] { return m_closed || Idle(); });
}

bool CFileWriter::IsIdle() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_closed || Idle();
}

CFileWriter::Look CFileWriter::TakeLook() {
  std::lock_guard<std::mutex> lock(m_mutex);
  Look look;
  // writeBegun stays empty while the thread waits for data; done is swapped out, so each WriteSpan
  // is handed out in exactly one look.
  if (m_writing) look.writeBegun = m_writeBegun;
  look.done.swap(m_doneWrites);
  return look;
}

// The thread keeps the state alive: whatever becomes of its owner, it only
// ever touches this object and its own descriptor.
void CFileWriter::Run(const std::shared_ptr<CFileWriter>& self) {
  CFileWriter& w = *self;
  // The lock is held except during the disk write and the close, so Put and TakeLook only wait for
  // a swap, never for the disk.
  std::unique_lock<std::mutex> lock(w.m_mutex);
  for (;;) {
    // Sleeps until data is queued or Close sets m_closing.
    w.m_wake.wait(lock, [&] { return w.m_closing || !w.Idle(); });
    // The close comes only once everything queued is written.
    if (w.Idle()) break;
    // The header alone first: nothing follows a header that failed.
    std::string header;
    std::string startBlock;
    std::string records;
    // Example: the first pass takes only the header; the start block and the records queued
    // meanwhile stay queued for the next pass, which writes them all in one call.
    if (!w.m_header.empty()) {
      header.swap(w.m_header);
    } else {
      startBlock.swap(w.m_startBlock);
      records.swap(w.m_records);
    }
    // m_writing keeps Idle false while the batch is out of the queue, so Flush and IsIdle do not
    // report done too early.
    w.m_writing = true;
    w.m_writeBegun = platform::MonotonicMs();
    lock.unlock();

    DataFileFailure failure;
    bool ok = false;
    if (!header.empty()) {
      ok = WriteDataFileHeader(w.m_file, reinterpret_cast<const BYTE*>(header.data()), &failure);
      // A file without its header is no data file: it goes again.
      if (!ok) RemoveDataFile(w.m_file);
    } else {
      // A null start block tells WriteDataFileData that this batch has none.
      ok = WriteDataFileData(w.m_file,
                             startBlock.empty() ? nullptr : reinterpret_cast<const BYTE*>(startBlock.data()),
                             reinterpret_cast<const BYTE*>(records.data()), records.size(), &failure);
    }

    lock.lock();
    w.m_writing = false;
    w.m_doneWrites.push_back({w.m_writeBegun, platform::MonotonicMs()});
    // The queue is cleared and Put refuses more, so the thread next sleeps until Close and then
    // closes the file without another write.
    if (!ok) {
      w.m_failed = true;
      w.m_failure = failure;
      w.m_startBlock.clear();
      w.m_records.clear();
    }
    // notify_all because both Flush and WaitClosedUntil wait on m_done.
    w.m_done.notify_all();
  }
  lock.unlock();
  // Everything was flushed as it was written; a failing close loses nothing more.
  ::close(w.m_file.fd);
  lock.lock();
  // m_closed is set only after the close returned, so Prune and HoldsFileAt count the file as held
  // until its descriptor is gone.
  w.m_closed = true;
  w.m_done.notify_all();
}

// Does not wait: each thread holds its own shared_ptr, so the writers outlive this object.
CRecordWriter::~CRecordWriter() {
  for (const auto& file : m_files) file->Close();
}

std::shared_ptr<CFileWriter> CRecordWriter::Attach(const DataFileRef& file, const std::string& name,
                                                   const BYTE* header, int* error) {
  // Pruning first keeps m_files from collecting closed writers.
  Prune();
  auto writer = std::make_shared<CFileWriter>(file, name, header);
  // A thread refused must not end the program: the start that asked is refused.
  try {
    if (const int failure = s_threadFailure.load(); failure != 0) {
      throw std::system_error(failure, std::generic_category());
    }
    // std::thread copies the shared_ptr into the thread, which keeps the writer alive after detach
    // even once m_files lets it go.
    std::thread(&CFileWriter::Run, writer).detach();
  } catch (const std::system_error& e) {
    if (error != nullptr) *error = e.code().value();
    return nullptr;
  }
  // Listed only once its thread runs; on the refusal path nullptr is returned and the writer is
  // never listed.
  m_files.push_back(writer);
  return writer;
}

// Compares device and inode rather than path text, so a hard link or another spelling of the same
// file matches; a path stat cannot resolve gives false before any pruning.
bool CRecordWriter::HoldsFileAt(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  Prune();
  for (const auto& file : m_files) {
    if (file->m_file.dev == static_cast<std::uint64_t>(st.st_dev) &&
        file->m_file.ino == static_cast<std::uint64_t>(st.st_ino)) {
      return true;
    }
  }
  return false;
}

void CRecordWriter::Flush() {
  for (const auto& file : m_files) file->Flush();
  Prune();
}

// DataFileFlushHeld decides per path; a skipped file may still be writing when this returns.
void CRecordWriter::FlushUnlessHeld() {
  for (const auto& file : m_files) {
    if (!DataFileFlushHeld(file->m_file.path)) file->Flush();
  }
  Prune();
}

// Every file is told to close before any wait, so all threads work toward their close at the same
// time.
std::vector<std::string> CRecordWriter::CloseAll(std::chrono::milliseconds bound) {
  for (const auto& file : m_files) file->Close();
  // One deadline bounds the whole wait: with a bound of 500 ms and a first file closing after 400
  // ms, the rest have 100 ms left. m_files is cleared either way, and the threads left keep their
  // own writers alive.
  const auto deadline = std::chrono::steady_clock::now() + bound;
  std::vector<std::string> left;
  for (const auto& file : m_files) {
    if (!file->WaitClosedUntil(deadline)) left.push_back(file->GetName());
  }
  m_files.clear();
  return left;
}

bool CRecordWriter::IsRunning() {
  Prune();
  return !m_files.empty();
}

void CRecordWriter::Prune() {
  // Closed writers are dropped; their threads have already finished with them.
  std::erase_if(m_files, [](const std::shared_ptr<CFileWriter>& file) { return file->IsClosed(); });
}
