#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "tools_source/crctools.h"
#include "tools_source/logfile.h"

namespace {

const BYTE kDigits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

TEST(Crc16, CheckValueWholeAndPiecewise) {
  WORD crc = 0;
  ASSERT_EQ(Crc16(kDigits, 9, &crc, 1), 0);
  EXPECT_EQ(crc, 0x6F91);

  // Every split point, and byte by byte after an empty start call as the callers do.
  for (WORD split = 0; split <= 9; ++split) {
    WORD piece = 0x1234;
    ASSERT_EQ(Crc16(kDigits, split, &piece, 1), 0);
    ASSERT_EQ(Crc16(kDigits + split, static_cast<WORD>(9 - split), &piece, 0), 0);
    EXPECT_EQ(piece, 0x6F91) << "split at " << split;
  }
  WORD bytewise = 0;
  ASSERT_EQ(Crc16(nullptr, 0, &bytewise, 1), 0);
  EXPECT_EQ(bytewise, 0xFFFF);
  for (BYTE b : kDigits) Crc16(&b, 1, &bytewise, 0);
  EXPECT_EQ(bytewise, 0x6F91);
}

TEST(Crc16, NullDataContinuesUnchanged) {
  WORD crc = 0xABCD;
  EXPECT_EQ(Crc16(nullptr, 5, &crc, 0), 0);
  EXPECT_EQ(crc, 0xABCD);
  // Zero bytes and a single zero byte differ: the table is really used.
  const BYTE zero = 0;
  ASSERT_EQ(Crc16(&zero, 1, &crc, 1), 0);
  EXPECT_EQ(crc, 0x0F87);
}

TEST(Crc16, NullResultIsReported) {
  ManualClockScope clock(MakeUtc100ns(2022, 3, 5, 8, 7, 41), "Europe/Berlin");
  TempDir dir;
  const std::string path = dir.file("crc.log");
  g_LogFile.SetFileName(path.c_str());
  const DWORD errors = g_LogFile.GetErrorCount();

  EXPECT_EQ(Crc16(kDigits, 9, nullptr, 1), -1);

  g_LogFile.SetFileName("");
  EXPECT_EQ(g_LogFile.GetErrorCount(), errors + 1);
  const std::string content = ReadFileBytes(path);
  EXPECT_EQ(content.rfind("Null-Pointer (-1) - Datei: crctools (Zeile ", 0), 0u) << content;
  EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
}

TEST(ErrorString, AddFormatsOneLinePerCall) {
  struct AddCase {
    const char* text;
    int id;
    int ret;
    const char* line;
  };
  const AddCase cases[] = {
      {"Datei fehlt", 0, 0, "Datei fehlt\n"},
      {"Datei fehlt", 120, 0, "Datei fehlt (ID=120)\n"},
      {"Datei fehlt", -5, 0, "Datei fehlt\n"},
      {"Datei fehlt", 0, -3, "Datei fehlt (Ret=-3)\n"},
      {"Datei fehlt", 7, 2, "Datei fehlt (ID=7) (Ret=2)\n"},
      {nullptr, 7, 0, " (ID=7)\n"},
      {"", 0, 0, "\n"},
  };
  for (const AddCase& c : cases) {
    CErrorString errors;
    EXPECT_EQ(errors.HasText(), 0);
    errors.Add(c.text, c.id, c.ret);
    EXPECT_EQ(errors.HasText(), 1);
    EXPECT_EQ(errors.Take(), c.line);
  }
}

TEST(ErrorString, TakeHandsOverOnce) {
  CErrorString errors;
  errors.Add("eins", 1, 0);
  errors.Add("zwei", 0, 0);
  const std::string taken = errors.Take();
  EXPECT_EQ(taken, "eins (ID=1)\nzwei\n");
  EXPECT_EQ(errors.HasText(), 0);
  EXPECT_EQ(errors.Take(), "");

  errors.Add("drei");
  errors.Clear();
  EXPECT_EQ(errors.HasText(), 0);
  EXPECT_EQ(errors.Take(), "");
}

}  // namespace
