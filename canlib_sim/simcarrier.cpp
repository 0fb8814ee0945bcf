/*
 * Runs posted jobs one after another on one thread that starts with the first Post, each job not
 * before its due time. Run waits on m_cv until the front job is due, then runs it with the lock
 * released. Stop raises the generation so that the running thread's loop ends. m_running and
 * m_idleCv let WaitIdle see when no job waits and none is running.
 */
#include "canlib_sim/simcarrier.h"

#include <algorithm>

namespace cansim {

namespace {
thread_local bool t_inJob = false;
}  // namespace

bool Carrier::OnThread() { return t_inJob; }

void Carrier::Post(Clock::duration delay, std::function<void()> job) {
  std::lock_guard<std::mutex> lock(m_mu);
  // Frames keep their order on the bus, whatever their delay.
  Clock::time_point due = Clock::now() + delay;
  // Raising the due time to the last job's keeps the deque sorted, so Run only ever waits on the
  // front job: a job with no delay posted after one with 5 ms runs after it.
  if (!m_jobs.empty()) due = std::max(due, m_jobs.back().due);
  m_jobs.push_back(Job{due, std::move(job)});
  if (!m_thread.joinable()) {
    const std::uint64_t generation = m_generation;
    m_thread = std::thread([this, generation] { Run(generation); });
  }
  m_cv.notify_one();
}

void Carrier::Stop() {
  std::thread ending;
  {
    std::lock_guard<std::mutex> lock(m_mu);
    ++m_generation;
    m_jobs.clear();
    ending.swap(m_thread);
  }
  m_cv.notify_all();
  m_idleCv.notify_all();
  if (!ending.joinable()) return;
  // Joining from inside a job would wait on this very thread; detached, the thread sees the new
  // generation once the job returns and leaves its loop.
  if (t_inJob) {
    ending.detach();  // a job stopping its own thread: it ends on its return
  } else {
    ending.join();
  }
}

bool Carrier::WaitIdle(std::uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(m_mu);
  return m_idleCv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_jobs.empty() && m_running == 0; });
}

void Carrier::Run(std::uint64_t generation) {
  std::unique_lock<std::mutex> lock(m_mu);
  while (m_generation == generation) {
    if (m_jobs.empty()) {
      m_cv.wait(lock);
      continue;
    }
    if (Clock::now() < m_jobs.front().due) {
      m_cv.wait_until(lock, m_jobs.front().due);
      continue;
    }
    std::function<void()> job = std::move(m_jobs.front().run);
    m_jobs.pop_front();
    ++m_running;
    lock.unlock();
    t_inJob = true;
    job();
    t_inJob = false;
    lock.lock();
    --m_running;
    m_idleCv.notify_all();
  }
}

}  // namespace cansim
