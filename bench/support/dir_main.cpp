// The main of the benchmarks that write files: takes "--dir=" and hands the
// rest of the command line to the benchmark library.
#include "bench/support/dir_main.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

std::string g_baseDir = ".";

}  // namespace

const std::string& BenchBaseDir() { return g_baseDir; }

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--dir=", 6) == 0) g_baseDir = argv[i] + 6;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
