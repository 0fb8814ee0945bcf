#pragma once
// Keeps the program's report object while the scope lives; its end brings
// back what it was. A report file filled to its limit switches the object off
// for the rest of the process, as it does for the rest of a program run, and
// the tests after the one that filled it must still get their lines.
//
//   LogFileScope logFile;   // before the test names or fills a report file

#include "tools_source/logfile.h"

class LogFileScope {
 public:
  LogFileScope() : saved_(g_LogFile) {}
  ~LogFileScope() { g_LogFile = saved_; }
  LogFileScope(const LogFileScope&) = delete;
  LogFileScope& operator=(const LogFileScope&) = delete;

 private:
  CLogFile saved_;
};
