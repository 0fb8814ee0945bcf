// Saving the user list while the window waits: 1 and 50 users into a file
// that holds them already, and a file with 10,000 stale user sections left by
// hand or by an older program. The file is replaced whole, flushed to disk,
// so 50 users should cost only a few times one user.
//
// The files go to a folder of the real disk (where users keep the user
// directory), in the current folder unless --dir=<folder> names another:
//
//   bench_userlist
//   bench_userlist --dir=/tmp     (a memory file system, where a flush is free)

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/dir_main.h"
#include "settings/user.h"
#include "tools_source/logfile.h"

CLogFile g_LogFile;

namespace {


// A folder of its own for one benchmark, removed with what is in it.
class BenchDir {
 public:
  BenchDir() {
    path_ = BenchBaseDir() + "/bench_userlist." + std::to_string(getpid());
    std::filesystem::create_directories(path_);
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File() const { return path_ + "/KELVIX.USR"; }

 private:
  std::string path_;
};

void FillList(CUserList* list, int users) {
  for (int i = 0; i < users; ++i) {
    const std::string name = "Benutzer" + std::to_string(i);
    list->AddUser(name.c_str(), ("Vorname Nachname " + std::to_string(i)).c_str());
    list->GetUser(i + 1)->SetDataDir(("/daten/messungen/" + name).c_str());
    list->GetUser(i + 1)->SetDataName("&CH_&Y4&M&D_&H&N");
  }
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The save the user list dialog makes on OK: every user rewritten.
void BM_SaveUsers(benchmark::State& state) {
  const int users = static_cast<int>(state.range(0));
  BenchDir dir;
  CUserList list;
  FillList(&list, users);
  WriteFile(dir.File(), "[ADMIN]\r\nPassword=Qelum\r\n");
  if (list.Save(dir.File().c_str()) != 0) state.SkipWithError("save failed");
  for (auto _ : state) {
    if (list.Save(dir.File().c_str()) != 0) state.SkipWithError("save failed");
  }
  state.counters["users"] = users;
}
BENCHMARK(BM_SaveUsers)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// One user saved into a file with 10,000 stale user sections, which the save
// removes; the file is put back before every save.
void BM_SaveStaleSections(benchmark::State& state) {
  const int stale = static_cast<int>(state.range(0));
  BenchDir dir;
  CUserList list;
  FillList(&list, 1);
  std::string bytes = "[ADMIN]\r\nPassword=Qelum\r\n\r\n";
  for (int n = 1; n <= stale + 1; ++n) {
    bytes += "[USER-" + std::to_string(n) + "]\r\nShortName=Alt" + std::to_string(n) +
             "\r\nFullName=Alt\r\nDataDir=/daten\r\nDataName=&CH\r\n\r\n";
  }
  for (auto _ : state) {
    state.PauseTiming();
    WriteFile(dir.File(), bytes);
    state.ResumeTiming();
    if (list.Save(dir.File().c_str()) != 0) state.SkipWithError("save failed");
  }
  state.counters["stale_sections"] = stale;
}
BENCHMARK(BM_SaveStaleSections)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
