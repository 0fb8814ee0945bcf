// The main view's 100 ms tick with six running channels, the table's paint
// that it asks for included, and the time from the program's start to its
// first tick; the whole program in-process on the simulated module, on
// hand-driven clocks. A tick must take under 2% of its period on average;
// the worst case (value columns redrawn after every tick) and the time of
// one paint are shown beside it. Needs an X display:
//
//   xvfb-run -a build/bin/bench_view

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/grid.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/dialogs/gridresultchan.h"
#include "app/mainfrm.h"
#include "app/quorin2010view.h"
#include "app/singleinstance.h"
#include "can/canlibload.h"
#include "can/canlist.h"
#include "canlib_sim/canlib_sim.h"
#include "measure/qorn_meas.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "settings/proginifile.h"
#include "settings/user.h"
#include "support/sim_traffic.h"
#include "support/wx/program_start.h"
#include "tools_source/logfile.h"

namespace {

constexpr int kChannels = 6;
constexpr double kTickSeconds = 0.1;
// Share of the period that one tick may take, in percent.
constexpr double kMaxTickPercent = 2.0;

// A folder in memory when the system offers one, so that the data files'
// flushes measure the disk no more than the program.
std::string MakeDir() {
  std::string base = "/dev/shm";
  if (::access(base.c_str(), W_OK) != 0) {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
  }
  std::string pattern = base + "/kelvix_bench_view_XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return "/tmp";
  return pattern;
}

// A user directory with six channels and one user, a settings store that
// points at it, silent message boxes and the hand-driven clocks.
class Program {
 public:
  Program() {
    dir_ = MakeDir();
    ::setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    PrepareProgramUserDir(dir_ + "/user", kChannels, {"Bench"}, true);
    platform::SetMessageBoxHandler([](const std::string&, const std::string&, UINT type) {
      return platform::DefaultMessageBoxAnswer(type);
    });
    platform::UseManualClock(132907000000000000LL);
    SetCanlibFileName(KELVIX_SIM_CANLIB);
    canSimReset();
    canSimModuleUseManualClock(1);
  }
  ~Program() {
    Close();
    guard_.reset();
    canSimReset();
    platform::UseRealClock();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  bool Start() {
    frame_ = StartProgramInProcess(guard_, dir_, {"bench_view"});
    return frame_ != nullptr;
  }

  void Close() {
    if (frame_ == nullptr) return;
    CloseProgramInProcess(frame_, true);
    frame_ = nullptr;
    ResetProgramGlobals();
  }

  CQuorin2010View* View() const { return frame_->GetView(); }
  wxWindow* TableWindow() const { return View()->GetResultTable()->GetGridWindow(); }

  // Waits until the worker has carried every frame of the last tick.
  static void Settle() { WaitForSimTraffic(g_Measure); }

  static void AdvanceClocks() {
    platform::AdvanceClockMs(100);
    canSimModuleAdvanceMs(100);
  }

  // Ticks (untimed) until cond holds; false after 1000 ticks.
  template <class Cond>
  bool TickUntil(Cond cond) {
    for (int i = 0; i < 1000; ++i) {
      if (cond()) return true;
      Settle();
      View()->OnTimer();
      AdvanceClocks();
    }
    return cond();
  }

  // Connected, and every channel measuring for the one user.
  bool StartAllChannels() {
    if (!TickUntil([] { return g_Measure.m_bConnectionOk && g_Measure.GetParamState() == 0; })) return false;
    g_UserList.SetActiveUser("Bench");
    for (int n = 1; n <= kChannels; ++n) g_Measure.m_ChanList.GetAt(n)->SetOn(1);
    g_Measure.m_ChanList.BuildDataFilePaths();
    if (g_Measure.StartStop() != 1) return false;
    return TickUntil([] { return g_Measure.m_ChanList.GetAt(kChannels)->GetCountSinceStart() > 1; });
  }

 private:
  std::string dir_;
  std::unique_ptr<CSingleInstanceGuard> guard_;
  CMainFrame* frame_ = nullptr;
};

// Times the paints of the window it is pushed onto.
class PaintClock : public wxEvtHandler {
 public:
  bool ProcessEvent(wxEvent& event) override {
    if (event.GetEventType() != wxEVT_PAINT) return wxEvtHandler::ProcessEvent(event);
    const auto t0 = std::chrono::steady_clock::now();
    const bool handled = wxEvtHandler::ProcessEvent(event);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++paints;
    return handled;
  }
  double seconds = 0;
  int paints = 0;
};

// One tick as the timer gives it (values every tenth tick), then the paint of
// the table that it asked for, as the toolkit does it. newValuesEveryTick:
// the value columns are redrawn after every tick, the worst case. A tick
// counts its own time and that of the table's paint.
void RunTicks(benchmark::State& state, bool newValuesEveryTick) {
  Program program;
  if (!program.Start() || !program.StartAllChannels()) {
    state.SkipWithError("the program did not start measuring");
    return;
  }
  wxGUIEventLoop loop;
  wxEventLoopActivator active(&loop);
  auto drawPending = [&loop](PaintClock& clock, int paintsBefore) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(40);
    while (std::chrono::steady_clock::now() < limit) {
      loop.DispatchTimeout(2);
      if (clock.paints > paintsBefore && !loop.Pending()) break;
    }
  };
  wxWindow* cells = static_cast<wxGrid*>(program.TableWindow())->GetGridWindow();
  PaintClock clock;
  cells->PushEventHandler(&clock);
  // The first paint of the window is the start's, not a tick's.
  for (int i = 0; i < 20; ++i) {
    Program::Settle();
    program.View()->OnTimer();
    drawPending(clock, clock.paints);
    Program::AdvanceClocks();
  }
  double total = 0;
  double worst = 0;
  std::int64_t ticks = 0;
  const int paintsAtStart = clock.paints;
  clock.seconds = 0;
  for (auto _ : state) {
    Program::Settle();
    if (newValuesEveryTick) g_Measure.m_bNewValues = 1;
    const int paintsBefore = clock.paints;
    const double paintBefore = clock.seconds;
    const auto t0 = std::chrono::steady_clock::now();
    program.View()->OnTimer();
    const double tick = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    drawPending(clock, paintsBefore);
    const double s = tick + (clock.seconds - paintBefore);
    state.SetIterationTime(s);
    total += s;
    if (s > worst) worst = s;
    ++ticks;
    Program::AdvanceClocks();
  }
  cells->PopEventHandler();
  const double mean = ticks > 0 ? total / static_cast<double>(ticks) : 0;
  state.counters["tick_percent"] = 100.0 * mean / kTickSeconds;
  state.counters["worst_us"] = worst * 1e6;
  state.counters["paints"] = clock.paints - paintsAtStart;
  state.counters["paint_us"] = clock.paints > paintsAtStart ? clock.seconds / (clock.paints - paintsAtStart) * 1e6 : 0;
  if (!newValuesEveryTick && 100.0 * mean / kTickSeconds >= kMaxTickPercent) {
    state.SkipWithError("a tick takes 2% of its period or more");
  }
}

void BM_TickSixChannels(benchmark::State& state) { RunTicks(state, false); }
void BM_TickSixChannelsRedrawEveryTick(benchmark::State& state) { RunTicks(state, true); }

// From the start of the program to the end of its first tick, the window
// drawn.
void BM_StartToFirstTick(benchmark::State& state) {
  Program program;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!program.Start()) {
      state.SkipWithError("the program did not start");
      return;
    }
    program.View()->OnTimer();
    wxGetTopLevelParent(program.View())->Update();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    program.Close();
  }
}

// 300 ticks: 30 simulated seconds, about twenty value sets.
BENCHMARK(BM_TickSixChannels)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_TickSixChannelsRedrawEveryTick)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_StartToFirstTick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  wxApp::SetInstance(new BenchApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "bench_view needs an X display (run it under xvfb-run)\n");
    return 1;
  }
  std::setlocale(LC_NUMERIC, "C");
  // What wx has to say goes to the terminal, never into a box that nobody answers.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
