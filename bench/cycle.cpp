// The controller's 100 ms cycle with six running channels, through the real
// CAN layer, its worker thread and the simulated module, on hand-driven clocks
// (100 ms a cycle). A cycle must take well under 1% of its tick on average; a
// long run (a million cycles, about 28 simulated hours) must not grow in memory.
//
// The cycle is measured with the data files in memory (/dev/shm) and on the
// disk (a folder beside this program, or KELVIX_BENCH_DISK_DIR), where every
// record's flush reaches the device. The cycles that write records are counted
// apart from those that do not: an average over all would hide them.
//
// On slow storage (a USB stick, a network share) one flush may take hundreds
// of milliseconds. BM_SlowFlush stands that in by delaying every flush of the
// data files by 0, 50 and 500 ms and reports the worst and the 99th-percentile
// tick: the records are written away from the tick, which must stay under 5 ms.
//
// BM_SlowFlush shows that the cycle never waits, not how a writer that is busy
// all the time behaves. BM_RealTimeSlowFile runs in real time, as the program
// does: six channels at the 1 s interval for one minute, every flush of one
// file taking 500 ms and of the others none. It reports the worst and the
// 99th-percentile cycle (and apart, their processor time, which a loaded
// machine does not stretch), the most records that a healthy file was behind
// the records handed to it (looked at just before each cycle), and how long a
// stop of a healthy channel and then of the slow one held the caller. Goal:
// every cycle under 5 ms, no healthy file more than one record behind, each
// stop under one tick.
//
// The cycle figures (BM_Cycle, BM_SlowFlush, BM_LongRun) run on the stand-in
// library that hands the module's answers over at once: between two cycles
// the rig waits until every frame is through, and on the stand-in that shows
// the vendor's Linux library each frame takes 0.5 ms on the bus, which would
// make the run measure that wait. BM_RealTimeSlowFile runs in real time, as
// the program does, on that Linux stand-in, bus delay included. A wait of
// the rig that lasts longer than the worker's few microseconds sleeps, so
// that the processor time is the program's.
//
//   bench_cycle --benchmark_filter=BM_Cycle
//   bench_cycle --benchmark_filter=BM_SlowFlush
//   bench_cycle --benchmark_filter=BM_RealTimeSlowFile
//   bench_cycle --benchmark_filter=BM_LongRun --cycles=100000   (default 1000000)

#include <benchmark/benchmark.h>
#include <linux/magic.h>
#include <stdlib.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "can/canlibload.h"
#include "can/canlist.h"
#include "canlib_sim/canlib_sim.h"
#include "measure/qorn_meas.h"
#include "platform/clock.h"
#include "platform/fspath.h"
#include "settings/user.h"
#include "tools_source/logfile.h"

CLogFile g_LogFile;
CCanList g_CanList;
CUserList g_UserList;

namespace {

constexpr int kChannels = 6;
// The stand-in libraries: one that hands the module's answers over at once,
// and one that shows the vendor's Linux library, bus delay included.
constexpr const char* kCanlibAtOnce = KELVIX_SIM_CANLIB_AT_ONCE;
constexpr const char* kCanlibLikeVendor = KELVIX_SIM_CANLIB;
constexpr double kTickSeconds = 0.1;
// Share of the tick that one cycle may take on average, in percent.
constexpr double kMaxTickPercent = 1.0;
// The longest a tick may take on slow storage.
constexpr double kMaxSlowTickSeconds = 0.005;

std::int64_t g_longRunCycles = 1000000;

// Test controls of the stand-in library, bound once it is loaded.
struct SimControls {
  void (*setJournal)(std::int32_t) = nullptr;
  void (*useManualClock)(std::int32_t) = nullptr;
  void (*advanceMs)(std::uint32_t) = nullptr;
  std::int32_t (*getState)(SimModuleState*) = nullptr;
  std::int32_t (*takeWritten)(std::int32_t*, void*, std::uint32_t*, std::uint32_t*) = nullptr;

  bool Bind() {
    if (g_hCanlib == nullptr) return false;
    setJournal = reinterpret_cast<decltype(setJournal)>(GetProcAddress(g_hCanlib, "canSimSetJournal"));
    useManualClock = reinterpret_cast<decltype(useManualClock)>(GetProcAddress(g_hCanlib, "canSimModuleUseManualClock"));
    advanceMs = reinterpret_cast<decltype(advanceMs)>(GetProcAddress(g_hCanlib, "canSimModuleAdvanceMs"));
    getState = reinterpret_cast<decltype(getState)>(GetProcAddress(g_hCanlib, "canSimModuleGetState"));
    takeWritten = reinterpret_cast<decltype(takeWritten)>(GetProcAddress(g_hCanlib, "canSimTakeWritten"));
    return setJournal && useManualClock && advanceMs && getState && takeWritten;
  }
};

// Resident memory of the process in kB.
long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

enum class Storage { kMemory, kDisk };

bool IsMemoryFileSystem(const std::string& dir) {
  struct statfs fs {};
  if (statfs(dir.c_str(), &fs) != 0) return false;
  return fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC;
}

// The folder in which the data-file folder is made: memory when the system
// offers it; the disk beside this program (or KELVIX_BENCH_DISK_DIR).
std::string StorageBase(Storage storage) {
  if (storage == Storage::kMemory) {
    if (access("/dev/shm", W_OK) == 0) return "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
  }
  const char* dir = std::getenv("KELVIX_BENCH_DISK_DIR");
  if (dir != nullptr && *dir != 0) return dir;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? "." : exe.parent_path().string();
}

std::string MakeDataDir(Storage storage) {
  std::string pattern = StorageBase(storage) + "/kelvix_bench_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

// A connected controller with six channels running at the given interval, on
// the given stand-in CAN library.
class Rig {
 public:
  Rig(int intervalSec, Storage storage, const char* canlib) : dir_(MakeDataDir(storage)) {
    SYSTEMTIME st{};
    st.wYear = 2022;
    st.wMonth = 3;
    st.wDay = 5;
    st.wHour = 8;
    std::int64_t utc = 0;
    platform::UtcFieldsTo100ns(st, &utc);
    platform::UseManualClock(utc);
    if (dir_.empty()) return;

    const std::string config = dir_ + "/KELVIX.STP";
    std::string text = "[CAN]\r\nInterface=\r\nBaudrate=500kBaud\r\n[Measure]\r\nSamplingrate[s]=" +
                       std::to_string(intervalSec) + "\r\n";
    for (int n = 1; n <= kChannels; ++n) {
      text += "[Channel-" + std::to_string(n) + "]\r\nCode=" + std::to_string(n) + "\r\nPt100=100.0\r\n";
    }
    std::ofstream(config, std::ios::binary) << text;

    std::string msg;
    SetCanlibFileName(canlib);
    if (meas_.Init(msg, config.c_str()) != 1 || !sim_.Bind()) return;
    sim_.setJournal(0);
    sim_.useManualClock(1);
    // The module may have talked to an earlier run; nothing is in flight yet.
    base_ = SentMinusReceived();
    if (!RunUntil([&] { return meas_.GetMainState() == 1 && meas_.GetBlockReadState() == 0 && !meas_.m_bReadEeprom &&
                               meas_.GetParamState() == 0 && !meas_.m_bParamDownload; })) {
      return;
    }
    for (int n = 1; n <= kChannels; ++n) {
      CMeasChan* chan = meas_.m_ChanList.GetAt(n);
      chan->SetDataFilePath(DataFile(n).c_str());
      chan->SetOnFlag(TRUE);
    }
    ok_ = meas_.StartStop() == 1 && meas_.m_nRunningChannels == kChannels;
  }

  ~Rig() {
    meas_.Exit();
    platform::UseRealClock();
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }

  bool ok() const { return ok_; }
  const std::string& dir() const { return dir_; }
  std::string DataFile(int n) const { return dir_ + "/ch" + std::to_string(n) + ".dat"; }

  // From now on the program's and the module's clocks run in real time.
  void UseRealTime() {
    platform::UseRealClock();
    sim_.useManualClock(0);
  }
  CMeasure& meas() { return meas_; }

  // Waits until the worker has carried every frame of the last cycle both
  // ways. Answers handed over at once take the worker a few microseconds, so
  // the rig looks again at once for 20 us; past that it sleeps between its
  // looks (a bus that takes 0.5 ms a frame), burning no core on the wait.
  bool Settle() {
    CCanKvaserChannel* ch = meas_.m_pChannel;
    const auto start = std::chrono::steady_clock::now();
    const auto limit = start + std::chrono::seconds(10);
    for (;;) {
      bool txEmpty;
      {
        std::lock_guard<std::mutex> lock(g_csCanTx);
        txEmpty = !ch->m_TxFifo.NotEmpty();
      }
      if (txEmpty && SentMinusReceived() == base_) return true;
      const auto now = std::chrono::steady_clock::now();
      if (now > limit) return false;
      if (now - start < std::chrono::microseconds(20)) {
        std::this_thread::yield();
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    }
  }

  // Frames the module has sent (or holds back) less those the worker has read.
  std::int64_t SentMinusReceived() {
    SimModuleState st{};
    sim_.getState(&st);
    const CanChannelInfo& rec = meas_.m_Can.m_ChanInfo[meas_.m_pChannel->m_nChannel];
    return static_cast<std::int64_t>(st.framesSent) + st.framesWaiting - rec.m_nRxCount.load() -
           rec.m_nRxDropCount.load();
  }

  void Advance() {
    platform::AdvanceClockMs(100);
    sim_.advanceMs(100);
  }

  // The stand-in library keeps the frames written onto its bus for tests; it is no part of the program.
  void DropWrittenLog() {
    std::int32_t id;
    std::uint8_t data[8];
    std::uint32_t dlc;
    std::uint32_t flags;
    while (sim_.takeWritten(&id, data, &dlc, &flags) == canOK) {
    }
  }

  std::uint32_t ModuleCounter() {
    SimModuleState st{};
    sim_.getState(&st);
    return st.counter;
  }

 private:
  template <typename Cond>
  bool RunUntil(Cond cond) {
    for (int i = 0; i < 3000; ++i) {
      if (cond()) return true;
      if (!Settle()) return false;
      meas_.Cycle(1);
      Advance();
    }
    return cond();
  }

  std::string dir_;
  CMeasure meas_;
  SimControls sim_;
  std::int64_t base_ = 0;
  bool ok_ = false;
};

// Mean, worst and 99th percentile of a kind of cycle, in seconds.
struct CycleTimes {
  double total = 0;
  double worst = 0;
  std::int64_t count = 0;
  std::vector<double> all;
  void Add(double s) {
    total += s;
    if (s > worst) worst = s;
    ++count;
    all.push_back(s);
  }
  double Mean() const { return count > 0 ? total / static_cast<double>(count) : 0; }
  double P99() {
    if (all.empty()) return 0;
    const std::size_t at = std::min(all.size() - 1, all.size() * 99 / 100);
    std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(at), all.end());
    return all[at];
  }
};

// Slow storage: every flush of a data file waits the delay first.
class DelayedFlush : public CDataFileFlushHook {
 public:
  DelayedFlush() { SetDataFileFlushHook(this); }
  // Only once nothing flushes any more (the rig has ended).
  ~DelayedFlush() { SetDataFileFlushHook(nullptr); }
  int BeforeFlush(const std::string&) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms_.load()));
    return 0;
  }
  void SetDelay(int ms) { ms_ = ms; }

 private:
  std::atomic<int> ms_{0};
};

// Arg 0: data files in memory; 1: on the disk.
void BM_Cycle(benchmark::State& state) {
  const Storage storage = state.range(0) == 0 ? Storage::kMemory : Storage::kDisk;
  Rig rig(1, storage, kCanlibAtOnce);  // a value set every second: the busiest the module gets
  if (!rig.ok()) {
    state.SkipWithError("controller could not be started");
    return;
  }
  const bool inMemory = IsMemoryFileSystem(rig.dir());
  state.SetLabel((storage == Storage::kMemory ? "memory " : "disk ") + rig.dir() +
                 (storage == Storage::kDisk && inMemory ? " (NOT A DISK: a memory file system)" : ""));
  CycleTimes all;
  CycleTimes writing;  // cycles that wrote the records of a value set
  CycleTimes other;
  std::int64_t cycles = 0;
  for (auto _ : state) {
    if (!rig.Settle()) {
      state.SkipWithError("the worker carries no frames");
      return;
    }
    rig.meas().m_bNewValues = 0;  // as the view clears it after each tick
    const auto t0 = std::chrono::steady_clock::now();
    rig.meas().Cycle(1);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    all.Add(s);
    (rig.meas().m_bNewValues ? writing : other).Add(s);
    ++cycles;
    rig.Advance();
    if (cycles % 10000 == 0) rig.DropWrittenLog();
  }
  state.counters["tick_percent"] = 100.0 * all.Mean() / kTickSeconds;
  state.counters["worst_us"] = all.worst * 1e6;
  state.counters["p99_us"] = all.P99() * 1e6;
  state.counters["write_cycles"] = static_cast<double>(writing.count);
  state.counters["write_mean_us"] = writing.Mean() * 1e6;
  state.counters["write_worst_us"] = writing.worst * 1e6;
  state.counters["write_tick_percent"] = 100.0 * writing.Mean() / kTickSeconds;
  state.counters["other_mean_us"] = other.Mean() * 1e6;
  state.counters["other_worst_us"] = other.worst * 1e6;
  // The library's first runs, which only find how many cycles to run, are too
  // short to judge: one cycle that the system held up outweighs the rest.
  const bool over = all.count >= 1000 && 100.0 * all.Mean() / kTickSeconds >= kMaxTickPercent;
  if (storage == Storage::kMemory) {
    // The program's own cost, without the device's.
    if (over) state.SkipWithError("a cycle takes 1% of its tick or more");
  } else if (over) {
    // The device's flushes are part of what a user's disk costs; shown, not hidden.
    state.SetLabel("disk " + rig.dir() + ": a cycle takes 1% of its tick or more on average");
  }
}
BENCHMARK(BM_Cycle)->ArgName("disk")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Arg: milliseconds that every flush of a data file takes; the files are in memory.
void BM_SlowFlush(benchmark::State& state) {
  const int delayMs = static_cast<int>(state.range(0));
  DelayedFlush flush;  // outlives the rig and every flush of its writer
  Rig rig(1, Storage::kMemory, kCanlibAtOnce);
  if (!rig.ok()) {
    state.SkipWithError("controller could not be started");
    return;
  }
  // The headers are written; from now on the disk is slow.
  flush.SetDelay(delayMs);
  CycleTimes all;
  CycleTimes writing;
  std::int64_t cycles = 0;
  for (auto _ : state) {
    if (!rig.Settle()) {
      state.SkipWithError("the worker carries no frames");
      return;
    }
    rig.meas().m_bNewValues = 0;
    const auto t0 = std::chrono::steady_clock::now();
    rig.meas().Cycle(1);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    all.Add(s);
    if (rig.meas().m_bNewValues) writing.Add(s);
    ++cycles;
    rig.Advance();
    if (cycles % 10000 == 0) rig.DropWrittenLog();
  }
  flush.SetDelay(0);  // the rig's end need not wait for the slow disk
  state.counters["flush_ms"] = delayMs;
  state.counters["worst_us"] = all.worst * 1e6;
  state.counters["p99_us"] = all.P99() * 1e6;
  state.counters["mean_us"] = all.Mean() * 1e6;
  state.counters["write_cycles"] = static_cast<double>(writing.count);
  state.counters["write_worst_us"] = writing.worst * 1e6;
  state.counters["write_p99_us"] = writing.P99() * 1e6;
  if (all.P99() >= kMaxSlowTickSeconds) {
    state.SkipWithError("the 99th-percentile tick takes 5 ms or more");
  } else if (all.worst >= kMaxSlowTickSeconds) {
    state.SetLabel("worst tick 5 ms or more");
  }
}
// A value set every second for 300 simulated seconds: 1800 records.
BENCHMARK(BM_SlowFlush)
    ->ArgName("flush_ms")
    ->Arg(0)
    ->Arg(50)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);

// Slow storage under one file only: each of its flushes waits the delay first.
class SlowFile : public CDataFileFlushHook {
 public:
  SlowFile() { SetDataFileFlushHook(this); }
  // Returns once no flush is inside any more.
  ~SlowFile() { SetDataFileFlushHook(nullptr); }
  int BeforeFlush(const std::string& path) override {
    int ms = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (path == path_) ms = delayMs_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 0;
  }
  void Set(const std::string& path, int ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = path;
    delayMs_ = ms;
  }

 private:
  std::mutex mutex_;
  std::string path_;
  int delayMs_ = 0;
};

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Records handed to a channel's file that are not on its disk yet.
long RecordsBehind(Rig& rig, int n) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(rig.DataFile(n), ec);
  const long onDisk = ec || size < DATAFILE_HEADER_SIZE ? 0 : static_cast<long>((size - DATAFILE_HEADER_SIZE) / DATAFILE_RECORD_SIZE);
  return static_cast<long>(rig.meas().m_ChanList.GetAt(n)->GetCountSinceStart()) - onDisk;
}

void BM_RealTimeSlowFile(benchmark::State& state) {
  constexpr int kSlow = 1;
  constexpr int kHealthy = 2;
  constexpr int kCycles = 600;  // one minute
  SlowFile slow;  // outlives the rig and every flush of its writers
  for (auto _ : state) {
    Rig rig(1, Storage::kMemory, kCanlibLikeVendor);
    if (!rig.ok()) {
      state.SkipWithError("controller could not be started");
      return;
    }
    // The headers are written; from now on one file's disk is slow.
    slow.Set(ToSystemPath(rig.DataFile(kSlow)), 500);
    rig.UseRealTime();
    CycleTimes all;
    CycleTimes cpu;  // the processor time of each cycle: what a loaded machine adds shows apart
    long behind = 0;
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < kCycles; ++i) {
      next += std::chrono::milliseconds(100);
      std::this_thread::sleep_until(next);
      for (int n = 1; n <= kChannels; ++n) {
        if (n != kSlow) behind = std::max(behind, RecordsBehind(rig, n));
      }
      rig.meas().m_bNewValues = 0;
      const double cpu0 = ThreadCpuSeconds();
      const auto t0 = std::chrono::steady_clock::now();
      rig.meas().Cycle(1);
      all.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      cpu.Add(ThreadCpuSeconds() - cpu0);
    }
    auto stopTakes = [&](int n) {
      rig.meas().m_ChanList.GetAt(n)->SetOnFlag(FALSE);
      const auto t0 = std::chrono::steady_clock::now();
      rig.meas().StartStop();
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    const double healthyStop = stopTakes(kHealthy);
    const double slowStop = stopTakes(kSlow);
    state.counters["worst_us"] = all.worst * 1e6;
    state.counters["p99_us"] = all.P99() * 1e6;
    state.counters["cpu_worst_us"] = cpu.worst * 1e6;
    state.counters["cpu_p99_us"] = cpu.P99() * 1e6;
    state.counters["records_ch1"] = static_cast<double>(rig.meas().m_ChanList.GetAt(kSlow)->GetCountSinceStart());
    state.counters["healthy_behind_max"] = static_cast<double>(behind);
    state.counters["stop_healthy_ms"] = healthyStop * 1e3;
    state.counters["stop_slow_ms"] = slowStop * 1e3;
    if (all.P99() >= kMaxSlowTickSeconds) {
      state.SkipWithError("the 99th-percentile cycle takes 5 ms or more");
    } else if (behind > 1) {
      state.SkipWithError("a healthy file fell more than one record behind");
    } else if (healthyStop >= kTickSeconds || slowStop >= kTickSeconds) {
      state.SkipWithError("a stop held the caller a tick or more");
    } else if (all.worst >= kMaxSlowTickSeconds) {
      state.SetLabel("worst cycle 5 ms or more");
    }
  }
}
BENCHMARK(BM_RealTimeSlowFile)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_LongRun(benchmark::State& state) {
  for (auto _ : state) {
    Rig rig(10, Storage::kMemory, kCanlibAtOnce);  // memory growth, not the disk, is measured here
    if (!rig.ok()) {
      state.SkipWithError("controller could not be started");
      return;
    }
    const std::int64_t cycles = g_longRunCycles;
    const std::int64_t warmup = cycles / 20;
    long rssStart = 0;
    for (std::int64_t i = 0; i < cycles; ++i) {
      if (i == warmup) rssStart = ResidentKb();
      if (!rig.Settle()) {
        state.SkipWithError("the worker carries no frames");
        return;
      }
      rig.meas().Cycle(1);
      rig.Advance();
      if (i % 10000 == 0) rig.DropWrittenLog();
    }
    const long rssEnd = ResidentKb();
    CMeasChan* chan = rig.meas().m_ChanList.GetAt(1);
    state.counters["cycles"] = static_cast<double>(cycles);
    state.counters["simulated_h"] = static_cast<double>(cycles) * kTickSeconds / 3600.0;
    state.counters["records_ch1"] = static_cast<double>(chan->GetCountSinceStart());
    state.counters["module_sets"] = static_cast<double>(rig.ModuleCounter() + 1);
    state.counters["rss_start_kB"] = static_cast<double>(rssStart);
    state.counters["rss_growth_kB"] = static_cast<double>(rssEnd - rssStart);
    // Allocator noise is a few pages; a leak per cycle or per record is far more.
    if (rssEnd - rssStart > 1024) state.SkipWithError("memory grows during the run");
  }
}
BENCHMARK(BM_LongRun)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  // --cycles=N sets the long run's length; the rest goes to the benchmark library.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--cycles=", 9) == 0) {
      g_longRunCycles = std::max<std::int64_t>(1, std::atoll(argv[i] + 9));
    } else {
      args.push_back(argv[i]);
    }
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
