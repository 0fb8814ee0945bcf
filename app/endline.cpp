#include "app/endline.h"

#include <utility>

#include "tools_source/logfile.h"

namespace {

std::string& PendingEndLine() {
  static std::string s_line;
  return s_line;
}

}  // namespace

void SetEndLine(std::string line) { PendingEndLine() = std::move(line); }

void ReportEndLine() {
  std::string line;
  line.swap(PendingEndLine());
  if (!line.empty()) g_LogFile.Report(0, line.c_str(), 0, nullptr);
}
