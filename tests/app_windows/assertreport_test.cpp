#include "app/assertreport.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_msgbox.h"
#include "support/temp_dir.h"
#include "tools_source/logfile.h"

namespace {

constexpr int kAssertLine = __LINE__ + 2;
int CheckedSum(int a, int b) {
  wxASSERT_MSG(a + b == 3, "Summe falsch");
  return a + b;
}

// In the running program a wx assertion becomes one report line counted as
// an error; no box holds the measurement, and the code after it runs on.
TEST(AssertionReport, AssertionGoesToTheReportFileAndTheProgramGoesOn) {
  TempDir dir;
  g_LogFile.SetFileName(dir.file("KELVIX.LOG").c_str());
  g_LogFile.ResetErrors();
  ScriptedMessageBoxes boxes;

  const wxAssertHandler_t testHandler = InstallAssertionReport();
  const int sum = CheckedSum(2, 2);
  wxSetAssertHandler(testHandler);

  EXPECT_EQ(sum, 4);
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_EQ(g_LogFile.GetErrorCount(), 1u);
  const std::string log = ReadFileBytes(dir.file("KELVIX.LOG"));
  EXPECT_NE(log.find("wxWidgets Assertion: Summe falsch - Bedingung: a + b == 3 - Funktion: CheckedSum - Quelle: "),
            std::string::npos)
      << log;
  const std::string line = std::to_string(kAssertLine);
  EXPECT_NE(log.find("assertreport_test.cpp:" + line + " (-1) - Datei: assertreport_test (Zeile " + line + ")"),
            std::string::npos)
      << log;
  g_LogFile.SetFileName("");
  g_LogFile.ResetErrors();
}

}  // namespace
