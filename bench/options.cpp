// Saving the options file at program end: the four column sets of the
// program's tables (28 keys) replace the file whole, flushed to disk once.
//
// The file goes to a folder of the real disk (where users keep the user
// directory), in the current folder unless --dir=<folder> names another:
//
//   bench_options
//   bench_options --dir=/tmp     (a memory file system, where a flush is free)

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/support/dir_main.h"
#include "settings/proginifile.h"
#include "tools_source/logfile.h"

CLogFile g_LogFile;

namespace {


// The four sets as the main view defines them: 4, 12, 3 and 5 columns.
void DefineSets(CProgIniFile& ini) {
  struct SetDef {
    CGridColInfo* set;
    const char* name;
    int columns;
  };
  const SetDef defs[] = {{&ini.m_colsUser, "GRID_USER", 4},
                         {&ini.m_colsResult, "GRID_RESULT", 12},
                         {&ini.m_colsSetup, "GRID_SETUP", 3},
                         {&ini.m_colsStart, "GRID_START", 5}};
  for (const SetDef& d : defs) {
    d.set->SetName(d.name);
    d.set->AddColumn(1, 1, "Kanal", 120, TRUE);
    for (int i = 1; i <= d.columns; ++i) d.set->AddColumn(0, i, ("Spalte " + std::to_string(i)).c_str(), 80, TRUE);
  }
}

void BM_SaveOptions(benchmark::State& state) {
  const std::string dir = BenchBaseDir() + "/bench_options." + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/KELVIX.OPT";
  CProgIniFile ini;
  DefineSets(ini);
  for (auto _ : state) {
    if (ini.SaveOptions(file.c_str()) != 1) state.SkipWithError("save failed");
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SaveOptions)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
