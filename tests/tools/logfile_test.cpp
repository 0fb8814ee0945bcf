#include "tools_source/logfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/count_of.h"
#include "support/manual_clock.h"
#include "support/scripted_msgbox.h"
#include "support/temp_dir.h"
#include "tools_source/strtools.h"

namespace {

const char kLimitText[] =
    "Maximale Gr\xF6\xDF"
    "e f\xFC"
    "r Logfile erreicht. Keine Eintragungen mehr m\xF6"
    "glich!";

// A log object of its own on a temporary file, at a fixed local time.
class LogFileTest : public ::testing::Test {
 protected:
  LogFileTest() : clock_(MakeUtc100ns(2022, 3, 5, 8, 7, 41), "Europe/Berlin"), path_(dir_.file("KELVIX.LOG")) {
    log_.SetFileName(path_.c_str());
  }
  std::string Content() const { return ReadFileBytes(path_); }

  TempDir dir_;
  ManualClockScope clock_;
  ScriptedMessageBoxes boxes_;
  std::string path_;
  CLogFile log_;
};

struct LineCase {
  int code;
  const char* text;
  int line;
  const char* src;
  BOOL plain;
  const char* first;   // with the time stamp of the first call
  const char* second;  // the same call later in that minute
};

const LineCase kLineCases[] = {
    {-1, "Null-Pointer", 55, "tools_source/crctools.cpp", FALSE,
     "Null-Pointer (-1) - Datei: crctools (Zeile 55)Zeit: 05.03.2022-09:07",
     "Null-Pointer (-1) - Datei: crctools (Zeile 55)"},
    {0, "Programmstart", 0, nullptr, FALSE, "Programmstart Zeit: 05.03.2022-09:07", "Programmstart "},
    {0, "ignored source", 12, "/x/y.cpp", FALSE, "ignored source Zeit: 05.03.2022-09:07", "ignored source "},
    {5, "Loeschen", 12, "/home/u/src.v2/settings/proginifile.cpp", FALSE,
     "Loeschen (5) - Datei: proginifile (Zeile 12)Zeit: 05.03.2022-09:07", "Loeschen (5) - Datei: proginifile (Zeile 12)"},
    {-22, nullptr, 7, nullptr, FALSE, " (-22) - Datei:  (Zeile 7)Zeit: 05.03.2022-09:07", " (-22) - Datei:  (Zeile 7)"},
    {-3, "", 9, "C:\\src\\measure\\qorn_meas.cpp", FALSE, " (-3) - Datei: qorn_meas (Zeile 9)Zeit: 05.03.2022-09:07",
     " (-3) - Datei: qorn_meas (Zeile 9)"},
    {-3, "Gr\xF6\xDF" "e", 1, "noext", FALSE, "Gr\xF6\xDF" "e (-3) - Datei: noext (Zeile 1)Zeit: 05.03.2022-09:07",
     "Gr\xF6\xDF" "e (-3) - Datei: noext (Zeile 1)"},
    {4, "plain", 99, "a/b.cpp", TRUE, "4 - plain", "4 - plain"},
};

TEST_F(LogFileTest, LinesFirstStampedThenNotInTheSameMinute) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.first);
    platform::SetManualUtc(MakeUtc100ns(2022, 3, 5, 8, 7, 41));
    TempDir dir;
    const std::string path = dir.file("case.log");
    CLogFile log;
    log.SetFileName(path.c_str());
    EXPECT_EQ(log.Report(c.code, c.text, c.line, c.src, c.plain, FALSE), c.code);
    platform::AdvanceClockMs(18000);  // 09:07:59, still the same minute
    EXPECT_EQ(log.Report(c.code, c.text, c.line, c.src, c.plain, FALSE), c.code);
    EXPECT_EQ(ReadFileBytes(path), std::string(c.first) + "\r\n" + c.second + "\r\n");
    EXPECT_EQ(log.GetErrorCount(), c.code != 0 ? 2u : 0u);
    EXPECT_EQ(log.GetErrorFlag(), c.code != 0 ? 1 : 0);
  }
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(LogFileTest, StampOnEveryNewMinuteHourAndDate) {
  struct Step {
    std::int64_t utc;  // Berlin is UTC + 1 in March
    BOOL plain;
    const char* expected;
  };
  const Step steps[] = {
      {MakeUtc100ns(2022, 3, 5, 8, 7, 41), FALSE, "a (-1) - Datei: f (Zeile 1)Zeit: 05.03.2022-09:07"},
      {MakeUtc100ns(2022, 3, 5, 8, 7, 59), FALSE, "a (-1) - Datei: f (Zeile 1)"},
      {MakeUtc100ns(2022, 3, 5, 8, 8, 0), FALSE, "a (-1) - Datei: f (Zeile 1)Zeit: 05.03.2022-09:08"},
      {MakeUtc100ns(2022, 3, 5, 9, 8, 0), FALSE, "a (-1) - Datei: f (Zeile 1)Zeit: 05.03.2022-10:08"},
      // Same hour and minute one day later: only the date differs.
      {MakeUtc100ns(2022, 3, 6, 9, 8, 30), FALSE, "a (-1) - Datei: f (Zeile 1)Zeit: 06.03.2022-10:08"},
      // A plain call takes the stamp of a new minute; the next line of that minute has none.
      {MakeUtc100ns(2022, 3, 6, 9, 9, 0), TRUE, "-1 - a"},
      {MakeUtc100ns(2022, 3, 6, 9, 9, 5), FALSE, "a (-1) - Datei: f (Zeile 1)"},
      // Local midnight: 23:59 to 00:00 on the next day.
      {MakeUtc100ns(2022, 3, 6, 22, 59, 30), FALSE, "a (-1) - Datei: f (Zeile 1)Zeit: 06.03.2022-23:59"},
      {MakeUtc100ns(2022, 3, 6, 23, 0, 10), FALSE, "a (-1) - Datei: f (Zeile 1)Zeit: 07.03.2022-00:00"},
  };
  std::string expected;
  for (const Step& s : steps) {
    platform::SetManualUtc(s.utc);
    log_.Report(-1, "a", 1, "f.cpp", s.plain, FALSE);
    expected += std::string(s.expected) + "\r\n";
  }
  EXPECT_EQ(Content(), expected);
}

TEST_F(LogFileTest, CallWithoutFileTakesTheStampAndCounts) {
  CLogFile log;  // no file named
  EXPECT_EQ(log.Report(-4, "x", 1, "f.cpp"), -4);
  EXPECT_EQ(log.Report(0, "y", 0, nullptr), 0);
  EXPECT_EQ(log.GetErrorCount(), 1u);
  // The stamp of this minute went to the unwritten call.
  log.SetFileName(path_.c_str());
  log.Report(-4, "x", 1, "f.cpp");
  EXPECT_EQ(Content(), "x (-4) - Datei: f (Zeile 1)\r\n");
  EXPECT_EQ(log.GetErrorCount(), 2u);
  log.ResetErrors();
  EXPECT_EQ(log.GetErrorCount(), 0u);
  EXPECT_EQ(log.GetErrorFlag(), 0);
  EXPECT_EQ(boxes_.count(), 0u);
}

// What is reported before a file is named waits for one, so that the error
// count and the file agree; only the first lines wait, and the file says how
// many more there were.
TEST_F(LogFileTest, LinesBeforeTheFileIsNamedAreWrittenToIt) {
  CLogFile log;
  log.Report(0, "Start", 0, nullptr);
  log.Report(-4, "x", 1, "f.cpp");
  EXPECT_EQ(log.WriteHeldLines(), 0u);  // no file yet: still held
  log.SetFileName(path_.c_str());
  log.Report(-5, "y", 2, "f.cpp");
  EXPECT_EQ(log.WriteHeldLines(), 2u);
  EXPECT_EQ(log.WriteHeldLines(), 0u);
  EXPECT_EQ(Content(),
            "y (-5) - Datei: f (Zeile 2)\r\nStart Zeit: 05.03.2022-09:07\r\nx (-4) - Datei: f (Zeile 1)\r\n");
  EXPECT_EQ(log.GetErrorCount(), 2u);

  CLogFile many;
  for (size_t i = 0; i < CLogFile::kMaxHeldLines + 3; ++i) many.Report(-1, "z", 1, "f.cpp");
  const std::string other = dir_.file("other.log");
  many.SetFileName(other.c_str());
  EXPECT_EQ(many.WriteHeldLines(), CLogFile::kMaxHeldLines);
  const std::string content = ReadFileBytes(other);
  EXPECT_EQ(CountOf(content, "z (-1)"), CLogFile::kMaxHeldLines);
  EXPECT_NE(content.find("\r\n3 weitere Meldungen vor dem Benennen des Reportfiles nicht aufgezeichnet\r\n"),
            std::string::npos);
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(LogFileTest, SizeLimitTellsOnceAndStopsWriting) {
  struct LimitCase {
    size_t initial;
    bool firstWritten;
  };
  for (const LimitCase& c : {LimitCase{999999, true}, LimitCase{1000000, false}, LimitCase{1500000, false}}) {
    SCOPED_TRACE(c.initial);
    ScriptedMessageBoxes boxes;
    const std::string filler(c.initial, 'x');
    ASSERT_TRUE(WriteFileBytes(path_, filler));
    CLogFile log;
    log.SetFileName(path_.c_str());

    EXPECT_EQ(log.Report(-1, "a", 1, "f.cpp"), -1);
    const std::string line = "a (-1) - Datei: f (Zeile 1)Zeit: 05.03.2022-09:07\r\n";
    if (c.firstWritten) {
      EXPECT_EQ(Content(), filler + line);  // the last line may take the file past the limit
      EXPECT_EQ(boxes.count(), 0u);
      EXPECT_EQ(log.Report(-2, "b", 1, "f.cpp"), -2);
    }
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, kLimitText);
    EXPECT_EQ(boxes.last().type, MB_OK);
    EXPECT_FALSE(log.IsEnabled());

    // Later calls of the run write nothing, show nothing, but still count.
    EXPECT_EQ(log.Report(-3, "c", 1, "f.cpp"), -3);
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(Content(), c.firstWritten ? filler + line : filler);
    EXPECT_EQ(log.GetErrorCount(), c.firstWritten ? 3u : 2u);
  }
}

TEST_F(LogFileTest, MessageBoxSwitchShowsTheLineAlsoWhenNotWritten) {
  CLogFile log;  // no file
  log.Report(-2, "Fehler", 3, "x/y.cpp", FALSE, TRUE);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text, "Fehler (-2) - Datei: y (Zeile 3)Zeit: 05.03.2022-09:07");
  EXPECT_EQ(boxes_.last().type, MB_OK | MB_ICONEXCLAMATION);
}

// A report file that takes no line is told once per file named, with the
// reason; the lines are lost but counted. As another user for the folder
// without rights (root writes anywhere).
TEST_F(LogFileTest, UnwritableFileIsToldOnce) {
  const std::string closed = dir_.folder("zu", 0555);
  const struct {
    std::string path;
    const char* why;
  } cases[] = {
      {dir_.path(), "ist ein Ordner"},
      {dir_.file("fehlt/KELVIX.LOG"), "Datei oder Verzeichnis nicht gefunden"},
      {closed + "/KELVIX.LOG", "Keine Berechtigung"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string told = RunInChild(
        [&] {
          ScriptedMessageBoxes boxes;
          CLogFile log;
          log.SetFileName(c.path.c_str());
          log.Report(-1, "a", 1, "f.cpp");
          log.Report(-2, "b", 1, "f.cpp");
          std::string texts = std::to_string(log.GetErrorCount()) + " " + std::to_string(log.IsEnabled());
          for (const auto& box : boxes.shown()) texts += "|" + box.text + "|" + std::to_string(box.type);
          log.SetFileName(c.path.c_str());  // named again: told again
          log.Report(-3, "c", 1, "f.cpp");
          return texts + " " + std::to_string(boxes.count());
        },
        true);
    EXPECT_EQ(told, "2 1|" + StrFormat(kReportNotWritten, c.path.c_str(), c.why) + "|" +
                        std::to_string(MB_OK | MB_ICONEXCLAMATION) + " 2");
  }
}

// A text file: a line break inside a text is CR LF like the line end, as
// the start line's leading "\n" needs.
TEST_F(LogFileTest, LineBreaksInsideATextAreCrLf) {
  const struct {
    const char* text;
    BOOL plain;
    const char* expected;
  } cases[] = {
      {"\nKELVIX - Start", FALSE, "\r\nKELVIX - Start Zeit: 05.03.2022-09:07\r\n"},
      {"a\nb\n", TRUE, "0 - a\r\nb\r\n\r\n"},
      {"a\r\nb", TRUE, "0 - a\r\r\nb\r\n"},  // each "\n" gets its CR, as text mode writes it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    const std::string path = dir.file("lf.log");
    CLogFile log;
    log.SetFileName(path.c_str());
    log.Report(0, c.text, 0, nullptr, c.plain, FALSE);
    EXPECT_EQ(ReadFileBytes(path), c.expected);
  }
}

// A pipe at the report path takes nothing and is not waited on.
TEST_F(LogFileTest, PipeAtThePathIsNotWritten) {
  const std::string pipe = dir_.file("pipe.log");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  CLogFile log;
  log.SetFileName(pipe.c_str());
  EXPECT_EQ(log.Report(-1, "a", 1, "f.cpp"), -1);
  char buf[16];
  EXPECT_LE(read(reader, buf, sizeof buf), 0);
  close(reader);
  EXPECT_EQ(log.GetErrorCount(), 1u);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{StrFormat(kReportNotWritten, pipe.c_str(),
                                                                "ist keine normale Datei")});
}

TEST(LogFileTexts, TablesAndCollectedText) {
  EXPECT_STREQ(CLogFile::GetWin32ErrorText(1), "ERROR_INVALID_FUNCTION - Incorrect function");
  EXPECT_STREQ(CLogFile::GetWin32ErrorText(21), "ERROR_NOT_READY - The device is not ready.");
  EXPECT_STREQ(CLogFile::GetWin32ErrorText(23), "ERROR_CRC - Data error (cyclic redundancy check)");
  EXPECT_STREQ(CLogFile::GetWin32ErrorText(0), "Error unknown");
  EXPECT_STREQ(CLogFile::GetWin32ErrorText(24), "Error unknown");
  EXPECT_STREQ(CLogFile::GetFileErrorText(0), "No error occurred");
  EXPECT_STREQ(CLogFile::GetFileErrorText(14), "The end of file was reached");
  EXPECT_STREQ(CLogFile::GetFileErrorText(15), "Unknown");
  EXPECT_STREQ(CLogFile::GetFileErrorText(-1), "Unknown");

  CLogFile log;
  log.AppendText("a");
  log.AppendText(nullptr);
  log.AppendText("b");
  EXPECT_EQ(log.TakeText(), "ab");
  EXPECT_EQ(log.TakeText(), "");
  log.AppendText("c");
  log.ClearText();
  EXPECT_EQ(log.TakeText(), "");
}

}  // namespace
