// Frames through the CAN worker thread, from canWrite on the second channel of
// the virtual bus into the receive FIFO of the first, the worker woken as a
// real adapter wakes it: by the library's notification from a thread of its
// own, once per frame; and what an idle worker costs. A saturated 1 Mbit/s bus carries about 8,000 standard frames a second;
// the path must carry ten times that: in batches that the reader drains before
// the next is sent, and as a sustained stream at a fixed offered rate, in
// which every frame carries a sequence number and whatever is lost or comes
// out of order is counted.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "can/cankvaser.h"
#include "can/canlibload.h"
#include "can/canlist.h"

CCanList g_CanList;

namespace {

constexpr double kRequiredFramesPerSecond = 80000.0;

// The CAN layer with the first channel started and its worker running, and a
// second node on the bus (a handle of the library's second channel).
class Rig {
 public:
  Rig() {
    SetCanlibFileName(KELVIX_SIM_CANLIB);
    if (can_.CanOpen() != 0 || can_.StartChannel(nullptr, "", "1MBaud", 1) != 0 || can_.StartThread() != 0) return;
    // The call journal is for tests; it would cost more than the path itself.
    using SetJournal = void (*)(std::int32_t);
    if (auto f = reinterpret_cast<SetJournal>(GetProcAddress(g_hCanlib, "canSimSetJournal"))) f(0);
    peer_ = g_CanlibProcs.canOpenChannel(1, canOPEN_EXCLUSIVE);
    if (peer_ < 0 || g_CanlibProcs.canBusOn(peer_) != canOK) return;
    channel_ = can_.m_ChanInfo[0].ptCanKvaserChannel;
  }
  ~Rig() {
    if (peer_ >= 0) g_CanlibProcs.canClose(peer_);
    can_.CanClose();
  }

  bool ok() const { return channel_ != nullptr; }
  CCanKvaserChannel& channel() { return *channel_; }
  CanChannelInfo& record() { return can_.m_ChanInfo[0]; }
  std::int32_t peer() const { return peer_; }

 private:
  CCanKvaser can_;
  CCanKvaserChannel* channel_ = nullptr;
  std::int32_t peer_ = -1;
};

void BM_BusToReceiveFifo(benchmark::State& state) {
  Rig rig;
  if (!rig.ok()) {
    state.SkipWithError("CAN layer could not be started");
    return;
  }
  const int batch = static_cast<int>(state.range(0));  // frames in flight, below the FIFO's 999
  std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::int64_t frames = 0;
  std::int64_t lost = 0;
  CanMsg msg;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      data[0] = static_cast<std::uint8_t>(i);
      if (g_CanlibProcs.canWrite(rig.peer(), 101, data, 8, 0) != canOK) ++lost;
    }
    int got = 0;
    while (got < batch) {
      if (rig.channel().PopRx(&msg) == 1) {
        if (msg.data[0] != static_cast<std::uint8_t>(got)) ++lost;
        ++got;
      } else {
        std::this_thread::yield();
      }
    }
    frames += batch;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double rate = seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
  state.SetItemsProcessed(frames);
  state.counters["frames_per_s"] = rate;
  state.counters["dropped"] = static_cast<double>(rig.record().m_nRxDropCount.load());
  // A batch of 1 measures the round trip of one frame (latency), not what the path carries.
  if (lost != 0 || rig.record().m_nRxDropCount.load() != 0) {
    state.SkipWithError("frames lost or out of order");
  } else if (batch >= 64 && rate < kRequiredFramesPerSecond) {
    state.SkipWithError(("below " + std::to_string(static_cast<int>(kRequiredFramesPerSecond)) + " frames/s").c_str());
  }
}
BENCHMARK(BM_BusToReceiveFifo)->Arg(1)->Arg(64)->Arg(512)->UseRealTime()->Unit(benchmark::kMicrosecond);

// 80,000 frames a second for 10 s, each sent at its due time whether or not
// the reader keeps up; the reader takes frames as they come.
void BM_SustainedStream(benchmark::State& state) {
  constexpr std::uint32_t kFrames = 800000;
  const auto kSpacing = std::chrono::duration<double>(1.0 / kRequiredFramesPerSecond);
  Rig rig;
  if (!rig.ok()) {
    state.SkipWithError("CAN layer could not be started");
    return;
  }
  std::uint64_t received = 0;
  std::uint64_t lost = 0;
  std::uint64_t reordered = 0;
  std::uint64_t writeFailed = 0;
  double sendSeconds = 0;
  for (auto _ : state) {
    std::atomic<bool> sent{false};
    std::thread sender([&] {
      std::uint8_t data[8] = {};
      const auto start = std::chrono::steady_clock::now();
      for (std::uint32_t i = 0; i < kFrames; ++i) {
        const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(kSpacing * i);
        while (std::chrono::steady_clock::now() < due) {
        }
        for (int b = 0; b < 4; ++b) data[b] = static_cast<std::uint8_t>(i >> (8 * b));
        if (g_CanlibProcs.canWrite(rig.peer(), 101, data, 8, 0) != canOK) ++writeFailed;
      }
      sendSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      sent = true;
    });

    // Next sequence number expected; a higher one means frames were lost, a
    // lower one a frame out of order (or twice).
    std::uint32_t next = 0;
    CanMsg msg;
    auto quietSince = std::chrono::steady_clock::now();
    for (;;) {
      if (rig.channel().PopRx(&msg) == 1) {
        const std::uint32_t seq = static_cast<std::uint32_t>(msg.data[0]) | (static_cast<std::uint32_t>(msg.data[1]) << 8) |
                                  (static_cast<std::uint32_t>(msg.data[2]) << 16) |
                                  (static_cast<std::uint32_t>(msg.data[3]) << 24);
        ++received;
        if (seq >= next) {
          lost += seq - next;
          next = seq + 1;
        } else {
          ++reordered;
        }
        quietSince = std::chrono::steady_clock::now();
      } else if (sent && std::chrono::steady_clock::now() - quietSince > std::chrono::milliseconds(500)) {
        break;
      } else {
        std::this_thread::yield();
      }
    }
    lost += kFrames - next;
    sender.join();
  }
  const double offered = sendSeconds > 0 ? kFrames / sendSeconds : 0;
  state.counters["offered_per_s"] = offered;
  state.counters["received"] = static_cast<double>(received);
  state.counters["lost"] = static_cast<double>(lost);
  state.counters["reordered"] = static_cast<double>(reordered);
  state.counters["worker_dropped"] = static_cast<double>(rig.record().m_nRxDropCount.load());
  state.counters["write_failed"] = static_cast<double>(writeFailed);
  if (lost != 0 || reordered != 0 || writeFailed != 0) {
    state.SkipWithError(("of " + std::to_string(kFrames) + " frames: " + std::to_string(lost) + " lost, " +
                         std::to_string(reordered) + " out of order, " + std::to_string(writeFailed) +
                         " not written; the worker dropped " +
                         std::to_string(rig.record().m_nRxDropCount.load()))
                            .c_str());
  } else if (offered < 0.95 * kRequiredFramesPerSecond) {
    state.SkipWithError(("the sender offered only " + std::to_string(static_cast<int>(offered)) + " frames/s").c_str());
  }
}
BENCHMARK(BM_SustainedStream)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

double ProcessCpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// The worker waits on its events and a 1 s time-out; it must not poll.
void BM_IdleWorkerCpu(benchmark::State& state) {
  Rig rig;
  if (!rig.ok()) {
    state.SkipWithError("CAN layer could not be started");
    return;
  }
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    const double cpu0 = ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu += ProcessCpuSeconds() - cpu0;
  }
  const double share = wall > 0 ? cpu / wall : 0;
  state.counters["cpu_percent"] = 100.0 * share;
  state.counters["worker_errors"] = rig.record().m_nErrCount.load();
  if (share > 0.001) state.SkipWithError("an idle worker uses measurable CPU");
}
BENCHMARK(BM_IdleWorkerCpu)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
