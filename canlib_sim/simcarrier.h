#pragma once
// The library's own thread, as the vendor's Linux library has one: it carries
// frames over the bus (they arrive a little after they were sent) and calls
// the receive notifications, so that the program meets the threading and the
// timing of a real adapter.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace cansim {

class Carrier {
 public:
  using Clock = std::chrono::steady_clock;

  Carrier() = default;
  ~Carrier() { Stop(); }
  Carrier(const Carrier&) = delete;
  Carrier& operator=(const Carrier&) = delete;

  // Runs job on the thread, not before delay from now and after every job
  // posted before it. The thread starts with the first job.
  void Post(Clock::duration delay, std::function<void()> job);

  // Drops the jobs not yet run and ends the thread (after the running job).
  void Stop();

  // Waits until no job waits or runs; false when that has not come within timeoutMs.
  bool WaitIdle(std::uint32_t timeoutMs);

  // True inside a job (one that calls back into the library).
  static bool OnThread();

 private:
  struct Job {
    Clock::time_point due;
    std::function<void()> run;
  };
  void Run(std::uint64_t generation);

  std::mutex m_mu;
  std::condition_variable m_cv;      // new job or stop
  std::condition_variable m_idleCv;  // a job done
  std::deque<Job> m_jobs;
  int m_running = 0;  // jobs running now (an ending thread's and a new one's)
  std::uint64_t m_generation = 0;  // a thread runs while it is its own
  std::thread m_thread;
};

}  // namespace cansim
