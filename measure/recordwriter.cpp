#include "measure/recordwriter.h"

#include "measure/qorn_datafile.h"

CRecordWriter::~CRecordWriter() {
  std::unique_lock<std::mutex> lock(m_mutex);
  StopThread(lock);
  m_targets.clear();
}

bool CRecordWriter::IsRunning() const { return m_thread.joinable(); }

void CRecordWriter::Attach(const void* key, const DataFileRef& file) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Target& t = m_targets[key];
  t = Target{};
  t.file = file;
  if (!m_thread.joinable()) {
    m_stop = false;
    m_thread = std::thread(&CRecordWriter::Run, this);
  }
}

void CRecordWriter::PutStartBlock(const void* key, const BYTE* block) {
  Put(key, block, DATAFILE_STARTBLOCK_SIZE, true);
}

void CRecordWriter::PutRecord(const void* key, const BYTE* record) { Put(key, record, DATAFILE_RECORD_SIZE, false); }

void CRecordWriter::Put(const void* key, const BYTE* data, std::size_t length, bool startBlock) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_targets.find(key);
    if (it == m_targets.end() || it->second.failed) return;
    Target& t = it->second;
    const char* bytes = reinterpret_cast<const char*>(data);
    if (startBlock) {
      t.startBlock.assign(bytes, length);
    } else {
      t.records.append(bytes, length);
    }
    if (t.queued) return;
    t.queued = true;
    m_ready.push_back(key);
  }
  m_wake.notify_one();
}

bool CRecordWriter::TakeFailure(const void* key, DataFileFailure* failure) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto it = m_targets.find(key);
  if (it == m_targets.end() || !it->second.failed || it->second.failureTaken) return false;
  it->second.failureTaken = true;
  *failure = it->second.failure;
  return true;
}

bool CRecordWriter::Detach(const void* key, DataFileFailure* failure) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const auto it = m_targets.find(key);
  if (it == m_targets.end()) return false;
  Target& t = it->second;
  m_done.wait(lock, [&] { return !t.queued && !t.writing; });
  const bool untold = t.failed && !t.failureTaken;
  if (untold) *failure = t.failure;
  m_targets.erase(it);
  if (m_targets.empty()) StopThread(lock);
  return untold;
}

void CRecordWriter::Flush() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_done.wait(lock, [&] {
    if (!m_ready.empty()) return false;
    for (const auto& [key, t] : m_targets) {
      if (t.writing) return false;
    }
    return true;
  });
}

// Called with the lock held; returns with it held.
void CRecordWriter::StopThread(std::unique_lock<std::mutex>& lock) {
  if (!m_thread.joinable()) return;
  m_stop = true;
  lock.unlock();
  m_wake.notify_one();
  m_thread.join();
  lock.lock();
  m_stop = false;
}

void CRecordWriter::Run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [&] { return m_stop || !m_ready.empty(); });
    // The end comes only once everything queued is written.
    if (m_ready.empty()) return;
    const void* key = m_ready.front();
    m_ready.pop_front();
    Target& t = m_targets.at(key);
    t.queued = false;
    if (t.failed) {
      t.startBlock.clear();
      t.records.clear();
      m_done.notify_all();
      continue;
    }
    // The batch leaves the queue; what comes meanwhile waits for the next pass.
    std::string startBlock;
    std::string records;
    startBlock.swap(t.startBlock);
    records.swap(t.records);
    // Read outside the lock: the file stays as attached until a Detach has
    // waited for this write, and no other target's change moves this one.
    const DataFileRef& file = t.file;
    t.writing = true;
    lock.unlock();

    DataFileFailure failure;
    const bool ok = WriteDataFileData(file, startBlock.empty() ? nullptr : reinterpret_cast<const BYTE*>(startBlock.data()),
                                      reinterpret_cast<const BYTE*>(records.data()), records.size(), &failure);

    lock.lock();
    t.writing = false;
    if (!ok) {
      t.failed = true;
      t.failure = failure;
      t.startBlock.clear();
      t.records.clear();
    }
    m_done.notify_all();
  }
}
