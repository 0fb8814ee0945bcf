// The folder in which a benchmark writes its files: "--dir=<folder>" on the
// command line, the current folder without it.
#pragma once

#include <string>

const std::string& BenchBaseDir();
