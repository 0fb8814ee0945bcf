#include <gtest/gtest.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <limits>
#include <string>

#include "measure/chan_support.h"
#include "measure/qorn_measchan.h"
#include "platform/ini.h"
#include "support/manual_clock.h"
#include "support/scripted_msgbox.h"
#include "support/temp_dir.h"

namespace {

const char kMsgNoName[] = "Messkanal <K1> - Datenfile Name nicht gesetzt - Start abgebochen!";

std::string ExistsText(const std::string& path) {
  return "Datenfile <" + path + "> existiert bereits ! \xDC" "berschreiben ?";
}

class MeasChanTest : public ::testing::Test {
 protected:
  MeasChanTest() : user_("Ute", dir_.path()), chan_(&owner_, 0) { chan_.SetName("K1"); }

  // A started channel on a file of the temporary folder.
  void StartOn(const std::string& name) {
    chan_.SetDataFilePath(dir_.file(name).c_str());
    chan_.SetOnFlag(TRUE);
    ASSERT_EQ(chan_.Start(60), 0);
  }

  TempDir dir_;
  ActiveUserScope user_;
  TestOwner owner_;
  CMeasChan chan_;
};

// ---- Data-file names ----

TEST(MeasChanNameTest, FormatTable) {
  // 13 March 2022, 09:05:07 UTC; the local time is an hour later and must not show.
  ManualClockScope clock(MakeUtc100ns(2022, 3, 13, 9, 5, 7), "Europe/Berlin");
  struct Case {
    const char* format;
    const char* name;
    const char* comment;
    int index;
    const char* expected;
  } cases[] = {
      {"&CH_&Y4&MO&DD_&HH&MI&SS", "Ofen1", "", 0, "Ofen1_20220313_090507"},
      {"K&NO-&Y2", "", "", 2, "K3-22"},
      {"&CO&CH", "", "Pr\xFC" "f", 0, "Pr\xFC" "f"},
      {"A&chB", "Ofen1", "", 0, "AB"},  // codes are case-sensitive
      {"T&XYZ", "Ofen1", "", 0, "TZ"},  // an unknown code goes with its two characters
      {"Messung.dat", "Ofen1", "", 0, "Messung.dat"},
      {"", "Ofen1", "", 0, ""},
      // An "&" too near the end for a code stays with the rest.
      {"Lauf&", "Ofen1", "", 0, "Lauf&"},
      {"Lauf&C", "Ofen1", "", 0, "Lauf&C"},
      {"&CH&", "Ofen1", "", 0, "Ofen1&"},
      // Nothing leads out of the data directory.
      {"&CH", "../../etc", "", 0, ".._.._etc"},
      {"&CH", "..", "", 0, "_"},
      {".", "", "", 0, "_"},
      {"&CO_x", "", "a/b\tc", 0, "a_b_c_x"},
      // Wildcards would name other files.
      {"&CH_&CO", "Ofen?", "*alt*", 0, "Ofen___alt_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    CMeasChan chan(nullptr, c.index);
    chan.SetName(c.name);
    chan.SetComment(c.comment);
    chan.SetNameFormat(c.format);
    EXPECT_EQ(chan.BuildFileName(), 1);
    EXPECT_STREQ(chan.GetDataFileName(), c.expected);
  }
}

// All fields of one name come from one reading of the clock, even when the
// clock moves between two readings (here a second each, across a new year).
TEST(MeasChanNameTest, OneClockReadingPerName) {
  ManualClockScope clock(MakeUtc100ns(2022, 12, 31, 23, 59, 59));
  platform::SetManualStepPerReadMs(1000);
  CMeasChan chan(nullptr, 0);
  chan.SetNameFormat("&Y4&MO&DD_&HH&MI&SS");
  EXPECT_EQ(chan.BuildFileName(), 1);
  EXPECT_STREQ(chan.GetDataFileName(), "20221231_235959");
  EXPECT_EQ(chan.BuildFileName(), 1);
  EXPECT_STREQ(chan.GetDataFileName(), "20230101_000000");
}

TEST(MeasChanNameTest, FieldsAndCodes) {
  const SYSTEMTIME st = MakeSystemTime(2009, 1, 2, 3, 4, 5);
  std::string out = "old";
  CMeasChan::FormatField(out, 7, 0, 1, "", "", &st);
  EXPECT_EQ(out, "2009");
  CMeasChan::FormatField(out, 6, 0, 1, "", "", &st);
  EXPECT_EQ(out, "09");
  CMeasChan::FormatField(out, 2, 4, 12, "", "", &st);
  EXPECT_EQ(out, "  12");
  CMeasChan::FormatField(out, 1, 5, 0, "", "ab", &st);
  EXPECT_EQ(out, "   ab");
  CMeasChan::FormatField(out, 1, 0, 0, "", "ab", nullptr);
  EXPECT_EQ(out, "   ab");
  EXPECT_EQ(CMeasChan::LookupFormatCode("SS"), 10);
  EXPECT_EQ(CMeasChan::LookupFormatCode("ss"), 0);
  EXPECT_EQ(CMeasChan::LookupFormatCode("S"), 0);
}

TEST_F(MeasChanTest, SwitchingOnTakesTheActiveUsersSettings) {
  ManualClockScope clock(MakeUtc100ns(2022, 3, 13, 9, 5, 7));
  g_UserList.GetUser(1)->SetDataName("&CH_&HH&MI");
  chan_.SetOn(1);
  EXPECT_TRUE(chan_.IsOn());
  EXPECT_STREQ(chan_.GetDataDir(), dir_.path().c_str());
  EXPECT_STREQ(chan_.GetNameFormat(), "&CH_&HH&MI");
  EXPECT_STREQ(chan_.GetDataFileName(), "K1_0905");

  // Off, or without an active user, only the flag changes.
  chan_.SetNameFormat("x");
  chan_.SetOn(0);
  EXPECT_FALSE(chan_.IsOn());
  g_UserList.ClearActiveUser();
  chan_.SetOn(1);
  EXPECT_TRUE(chan_.IsOn());
  EXPECT_STREQ(chan_.GetNameFormat(), "x");
  EXPECT_STREQ(chan_.GetDataFileName(), "K1_0905");
}

// ---- Start and stop ----

TEST_F(MeasChanTest, StartWithoutNameIsRefused) {
  ScriptedMessageBoxes boxes;
  chan_.SetOnFlag(TRUE);
  EXPECT_EQ(chan_.Start(60), -1);
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{kMsgNoName});
  EXPECT_FALSE(chan_.IsRunning());
  EXPECT_FALSE(chan_.IsOn());
}

TEST_F(MeasChanTest, StartOnAnExistingFileAsksFirst) {
  const std::string path = dir_.file("old.dat");
  ASSERT_TRUE(WriteFileBytes(path, "old records"));
  chan_.SetDataFilePath(path.c_str());
  {
    ScriptedMessageBoxes boxes({IDNO});
    chan_.SetOnFlag(TRUE);
    EXPECT_EQ(chan_.Start(60), -1);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{ExistsText(path)});
    EXPECT_EQ(boxes.last().type & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(ReadFileBytes(path), "old records");
    EXPECT_FALSE(chan_.IsOn());
  }
  {
    ScriptedMessageBoxes boxes({IDYES});
    chan_.SetOnFlag(TRUE);
    EXPECT_EQ(chan_.Start(60), 0);
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(FileSize(path), 1036);  // emptied and written anew
    EXPECT_TRUE(chan_.IsRunning());
    EXPECT_TRUE(chan_.IsOn());
    EXPECT_STREQ(chan_.GetUserName(), "Ute");
  }
  // A confirmed overwrite asks no more.
  ScriptedMessageBoxes boxes;
  chan_.Stop();
  chan_.SetOverwriteOk(TRUE);
  chan_.SetOnFlag(TRUE);
  EXPECT_EQ(chan_.Start(60), 0);
  EXPECT_EQ(boxes.count(), 0u);
}

// A path that holds "*" or "?" (as a configured "Filename" may) names only
// itself: "Ofen?" beside an existing "Ofen1" is a new file.
TEST_F(MeasChanTest, ExistenceTestMatchesNoPattern) {
  ASSERT_TRUE(WriteFileBytes(dir_.file("Ofen1"), "old"));
  ScriptedMessageBoxes boxes;
  chan_.SetDataFilePath(dir_.file("Ofen?").c_str());
  chan_.SetOnFlag(TRUE);
  EXPECT_EQ(chan_.Start(60), 0);
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_EQ(FileSize(dir_.file("Ofen?")), 1036);
  EXPECT_EQ(ReadFileBytes(dir_.file("Ofen1")), "old");
}

TEST_F(MeasChanTest, StartInAMissingFolderTellsTheCause) {
  ScriptedMessageBoxes boxes;
  chan_.SetDataFilePath(dir_.file("missing/k1.dat").c_str());
  chan_.SetOnFlag(TRUE);
  EXPECT_EQ(chan_.Start(60), -1);
  EXPECT_EQ(boxes.texts(),
            std::vector<std::string>{"Messkanal <K1> - Datenfile konnte nicht ge\xF6" "ffnet werden - Start abgebochen!\n"
                                     "Fehler: File Open: (3) - Datei oder Verzeichnis nicht gefunden - Pfad ganz "
                                     "oder teilweise ung\xFCltig (ID=3)\n"});
  EXPECT_FALSE(chan_.IsRunning());
  EXPECT_FALSE(chan_.IsOn());
  // The collected text was handed over: the next failure shows only its own.
  boxes.Clear();
  EXPECT_EQ(chan_.Start(60), -1);
  EXPECT_EQ(boxes.texts().at(0).find("(ID=3)\n"), boxes.texts().at(0).rfind("(ID=3)\n"));
}

// A start refused for a full disk leaves no file behind: neither a new one
// nor one that the user agreed to overwrite (its old records went at the open).
TEST_F(MeasChanTest, HeaderThatCannotBeWrittenDoesNotStartAndLeavesNoFile) {
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "overwritten file" : "new file");
    const std::string path = dir_.file(existed ? "old.dat" : "new.dat");
    if (existed) {
      ASSERT_TRUE(WriteFileBytes(path, "old records"));
    }
    ScriptedMessageBoxes boxes;
    chan_.SetDataFilePath(path.c_str());
    chan_.SetOverwriteOk(existed);
    chan_.SetOnFlag(TRUE);
    {
      FileSizeLimit limit(100);  // less than a header
      EXPECT_EQ(chan_.Start(60), -1);
    }
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts()[0],
              "Messkanal <K1> - Datenfile konnte nicht geschrieben werden - Start abgebrochen!\nFehler: Maximale "
              "Dateigr\xF6\xDF" "e erreicht");
    EXPECT_FALSE(chan_.IsRunning());
    EXPECT_FALSE(chan_.IsOn());
    EXPECT_FALSE(chan_.IsOpen());
    EXPECT_STREQ(chan_.GetUserName(), "");
    EXPECT_FALSE(chan_.TakeUntoldWriteError());  // one box is enough
    EXPECT_EQ(FileSize(path), -1);
  }
}

// After a refused start the row shows the last run's values but no file that
// is not there: the one removed for a full disk, the one never made in a
// missing folder. A file that is there (the user would not overwrite it) stays.
TEST_F(MeasChanTest, RefusedStartNamesNoFileThatIsNotThere) {
  ASSERT_TRUE(WriteFileBytes(dir_.file("old.dat"), "old records"));
  const struct {
    const char* what;
    std::string path;
    rlim_t sizeLimit;
    bool kept;
  } cases[] = {
      {"full disk", dir_.file("new.dat"), 100, false},
      {"missing folder", dir_.file("missing/k1.dat"), RLIM_INFINITY, false},
      {"not overwritten", dir_.file("old.dat"), RLIM_INFINITY, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    chan_.SetOverwriteOk(TRUE);
    StartOn("last.dat");
    chan_.Stop();
    ScriptedMessageBoxes boxes({IDNO});
    chan_.SetDataFilePath(c.path.c_str());
    chan_.SetOnFlag(TRUE);
    {
      FileSizeLimit limit(c.sizeLimit);
      EXPECT_EQ(chan_.Start(60), -1);
    }
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_STREQ(chan_.GetDataFilePath(), c.kept ? c.path.c_str() : "");
    EXPECT_STREQ(chan_.GetColumnText(CHANCOL_FILENAME), c.kept ? "old.dat" : "");
  }
}

// The running file is lost with its folder, or no longer the file at its
// path: a write failure, reported once and shown, as for a full disk.
TEST_F(MeasChanTest, DataFileGoneFromItsPathIsAWriteFailure) {
  ManualClockScope clock(MakeUtc100ns(2022, 3, 13, 9, 5, 7));
  struct Case {
    const char* name;
    bool firstValueBefore;  // the start time was written before the file went
    void (*takeAway)(const std::string& folder);
  };
  const Case cases[] = {
      {"folder deleted", true, [](const std::string& f) { std::filesystem::remove_all(f); }},
      {"folder deleted before the first value", false, [](const std::string& f) { std::filesystem::remove_all(f); }},
      {"folder moved", true, [](const std::string& f) { std::filesystem::rename(f, f + ".old"); }},
      {"file replaced", true,
       [](const std::string& f) {
         std::filesystem::remove(f + "/k1.dat");
         WriteFileBytes(f + "/k1.dat", "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir_.file(c.name);
    std::filesystem::create_directory(folder);
    CMeasChan chan(&owner_, 0);
    chan.SetDataFilePath((folder + "/k1.dat").c_str());
    chan.SetOnFlag(TRUE);
    ASSERT_EQ(chan.Start(60), 0);
    if (c.firstValueBefore) {
      chan.TakeValue(1, 60, 10000);
      ASSERT_EQ(chan.WriteNewRecord(), 0);
    }
    const DWORD errors = g_LogFile.GetErrorCount();
    c.takeAway(folder);
    chan.TakeValue(2, 60, 10000);
    EXPECT_EQ(chan.WriteNewRecord(), -3);
    EXPECT_TRUE(chan.HasWriteError());
    EXPECT_STREQ(chan.GetColumnText(CHANCOL_STATUS), "Schreibfehler");
    chan.TakeValue(3, 60, 10000);
    EXPECT_EQ(chan.WriteNewRecord(), -3);
    EXPECT_EQ(g_LogFile.GetErrorCount(), errors + 1);
    // The count shows what the file holds.
    EXPECT_STREQ(chan.GetCountText(), c.firstValueBefore ? "1" : "0");
  }
}

TEST_F(MeasChanTest, PipeAtTheDataFilePathIsRefusedWithoutWaiting) {
  const std::string path = dir_.file("pipe.dat");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // With a reader at the other end, an open for writing would not even block.
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ScriptedMessageBoxes boxes({IDYES});
  chan_.SetDataFilePath(path.c_str());
  chan_.SetOnFlag(TRUE);
  EXPECT_EQ(chan_.Start(60), -1);
  ASSERT_EQ(boxes.count(), 2u);  // the overwrite question, then the refusal
  EXPECT_EQ(boxes.texts()[1],
            "Messkanal <K1> - Datenfile konnte nicht ge\xF6" "ffnet werden - Start abgebochen!\n"
            "Fehler: File Open: (5) - Keine normale Datei (Ordner, Pipe oder Ger\xE4t) - Zugriff auf die Datei "
            "nicht m\xF6glich (ID=5)\n");
  EXPECT_FALSE(chan_.IsRunning());
  close(reader);
}

// A full disk in the middle of a record: the record's half is cut away
// again, so that the file ends with its last whole record.
TEST_F(MeasChanTest, RecordThatCannotBeWrittenIsCutBackReportedAndShown) {
  ManualClockScope clock(MakeUtc100ns(2022, 3, 13, 9, 5, 7));
  StartOn("k1.dat");
  const std::string path = chan_.GetDataFilePath();
  const DWORD errors = g_LogFile.GetErrorCount();
  {
    // Room for the header, one record and half of the next.
    FileSizeLimit limit(1036 + 8 + 4);
    chan_.TakeValue(1, 60, 10000);
    EXPECT_EQ(chan_.WriteNewRecord(), 0);
    EXPECT_STREQ(chan_.GetColumnText(CHANCOL_STATUS), "Run");
    chan_.TakeValue(2, 60, 10000);
    EXPECT_EQ(chan_.WriteNewRecord(), -3);
    EXPECT_TRUE(chan_.HasWriteError());
    EXPECT_EQ(chan_.GetWriteErrorText(), "Maximale Dateigr\xF6\xDF" "e erreicht");
  }
  EXPECT_EQ(FileSize(path), 1044);
  // Once failed, nothing more is written, even with room again.
  chan_.TakeValue(3, 60, 10000);
  EXPECT_EQ(chan_.WriteNewRecord(), -3);
  EXPECT_EQ(FileSize(path), 1044);
  EXPECT_EQ(Records(ReadFileBytes(path)).at(0).time, 60u);
  EXPECT_EQ(g_LogFile.GetErrorCount(), errors + 1);
  // The channel shows it, with the records its file holds, and goes on
  // showing values.
  EXPECT_STREQ(chan_.GetColumnText(CHANCOL_STATUS), "Schreibfehler");
  EXPECT_STREQ(chan_.GetColumnText(CHANCOL_ONOFF), "Schreibfehler");
  EXPECT_STREQ(chan_.GetCountText(), "1");
  EXPECT_STRNE(chan_.GetTempText(), "");

  // A stop and a new start begin with a sound file again.
  chan_.Stop();
  EXPECT_STREQ(chan_.GetColumnText(CHANCOL_STATUS), "Aus");
  ScriptedMessageBoxes boxes({IDYES});
  chan_.SetOnFlag(TRUE);
  ASSERT_EQ(chan_.Start(60), 0);
  chan_.TakeValue(4, 60, 10000);
  EXPECT_EQ(chan_.WriteNewRecord(), 0);
  EXPECT_EQ(FileSize(path), 1044);
}

TEST_F(MeasChanTest, StopKeepsValuesAndAStartEmptiesThem) {
  ManualClockScope clock(MakeUtc100ns(2022, 3, 13, 9, 5, 7));
  StartOn("k1.dat");
  chan_.TakeValue(1, 60, 11000);
  chan_.TakeValue(2, 60, 12000);
  const std::string max = chan_.GetMaxText();
  EXPECT_EQ(chan_.Stop(), 0);
  EXPECT_FALSE(chan_.IsRunning());
  EXPECT_FALSE(chan_.IsOpen());
  EXPECT_STREQ(chan_.GetUserName(), "");
  EXPECT_STREQ(chan_.GetCountText(), "2");
  EXPECT_STREQ(chan_.GetStartTimeText(), "13.03.2022 - 09:05:07");

  ScriptedMessageBoxes boxes({IDYES});
  chan_.SetOnFlag(TRUE);
  ASSERT_EQ(chan_.Start(60), 0);
  for (int id : {CHANCOL_TEMP, CHANCOL_MIN, CHANCOL_MAX, CHANCOL_SPAN, CHANCOL_RAW, CHANCOL_COUNT,
                 CHANCOL_STARTTIME}) {
    EXPECT_STREQ(chan_.GetColumnText(id), "") << id;
  }
  // Minimum and maximum run on over both runs.
  chan_.TakeValue(7, 60, 11500);
  EXPECT_EQ(chan_.GetMaxText(), max);
  EXPECT_STREQ(chan_.GetCountText(), "1");
}

// ---- Values ----

TEST(MeasChanValueTest, MinimumMaximumAndErrorValues) {
  TestOwner owner(-55.5);
  CMeasChan chan(&owner, 0);
  chan.SetRaw(108.45f);
  chan.ProcessValue();
  const double first = chan.GetTemp();
  EXPECT_NEAR(first, 21.5, 0.5);
  EXPECT_EQ(chan.GetMin(), first);
  EXPECT_EQ(chan.GetMax(), first);
  EXPECT_FLOAT_EQ(chan.GetRecordValue(), static_cast<float>(first));

  chan.SetRaw(0.0f);  // refused by the conversion
  chan.ProcessValue();
  EXPECT_EQ(chan.GetTemp(), -55.5);
  EXPECT_EQ(chan.GetMin(), -55.5);
  EXPECT_EQ(chan.GetMax(), first);

  chan.SetRaw(138.51f);
  chan.ProcessValue();
  EXPECT_NEAR(chan.GetMax(), 100.0168, 1e-3);
  EXPECT_EQ(chan.GetMin(), -55.5);
}

TEST(MeasChanValueTest, NoNotANumberEverReachesTheValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* label;
    double r0;
    float raw;
    double errorValue;
    double expected;
  } cases[] = {
      {"R0 0", 0.0, 100.0f, -55.5, -55.5},
      {"R0 negative", -100.0, -100.0f, -55.5, -55.5},
      {"R0 not a number", nan, 100.0f, -55.5, -55.5},
      {"R0 infinite", inf, 100.0f, -55.5, -55.5},
      {"reading infinite", 100.0, std::numeric_limits<float>::infinity(), -55.5, -55.5},
      {"error value not a number", 0.0, 100.0f, nan, -99.99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestOwner owner(c.errorValue);
    CMeasChan chan(&owner, 0);
    chan.SetR0(c.r0);
    chan.SetRaw(c.raw);
    chan.ProcessValue();
    EXPECT_EQ(chan.GetTemp(), c.expected);
    EXPECT_EQ(chan.GetMin(), c.expected);
    EXPECT_EQ(chan.GetMax(), c.expected);
    EXPECT_EQ(chan.GetRecordValue(), static_cast<float>(c.expected));
  }
  // Without a controller the default error value holds.
  CMeasChan orphan(nullptr, 0);
  orphan.SetR0(0.0);
  orphan.ProcessValue();
  EXPECT_EQ(orphan.GetTemp(), -99.99);
  // An error value beyond float32 is recorded as the largest float, not as infinity.
  TestOwner huge(1e300);
  CMeasChan big(&huge, 0);
  big.SetR0(0.0);
  big.ProcessValue();
  EXPECT_EQ(big.GetRecordValue(), std::numeric_limits<float>::max());
}

TEST_F(MeasChanTest, ValueIntakeAndColumnTexts) {
  ManualClockScope clock(MakeUtc100ns(2022, 3, 13, 9, 5, 7, 250), "Europe/Berlin");
  chan_.SetComment("Ofen");
  StartOn("k1.dat");
  EXPECT_TRUE(chan_.IsStartTimePending());
  EXPECT_EQ(chan_.TakeValue(5, 60, 10845), 1);
  EXPECT_EQ(chan_.TakeValue(6, 60, 10845), 0);
  EXPECT_EQ(chan_.GetRecordTime(), 360u);
  EXPECT_TRUE(chan_.HasNewValue());
  EXPECT_EQ(chan_.WriteNewRecord(), 0);
  EXPECT_FALSE(chan_.HasNewValue());
  EXPECT_EQ(chan_.WriteNewRecord(), 0);  // nothing pending
  EXPECT_EQ(FileSize(chan_.GetDataFilePath()), 1044);

  const std::string temp = chan_.GetTempText();
  const struct {
    int id;
    std::string text;
  } expected[] = {
      {CHANCOL_NAME, "K1"},
      {CHANCOL_ONOFF, "Messung"},
      {CHANCOL_STATUS, "Run"},
      {CHANCOL_TEMP, temp},
      {CHANCOL_MIN, temp},
      {CHANCOL_MAX, temp},
      {CHANCOL_SPAN, "0.000000"},
      {CHANCOL_RAW, "108.449997"},  // float32 arithmetic
      {CHANCOL_USER, "Ute"},
      {CHANCOL_COUNT, "2"},
      {CHANCOL_COMMENT, "Ofen"},
      {CHANCOL_STARTTIME, "13.03.2022 - 10:05:07"},  // local time
      {CHANCOL_FILENAME, "k1.dat"},
      {CHANCOL_DATADIR, dir_.path() + "/"},
      {CHANCOL_ACTION, "1"},
      {CHANCOL_ENABLED, "1"},
      {CHANCOL_R0, "100.000000"},
      {18, ""},
  };
  for (const auto& e : expected) EXPECT_EQ(chan_.GetColumnText(e.id), e.text) << e.id;
  EXPECT_EQ(temp, "21.691533");

  EXPECT_TRUE(chan_.SetColumnText(CHANCOL_R0, "1000.5 Ohm"));
  EXPECT_EQ(chan_.GetR0(), 1000.5);
  EXPECT_TRUE(chan_.SetColumnText(CHANCOL_R0, "Pt"));
  EXPECT_EQ(chan_.GetR0(), 0.0);
  EXPECT_TRUE(chan_.SetColumnText(CHANCOL_ACTION, "0"));
  EXPECT_FALSE(chan_.IsOn());
  EXPECT_TRUE(chan_.IsRunning());  // stopped only by the next start/stop
  EXPECT_TRUE(chan_.SetColumnText(CHANCOL_ENABLED, "0"));
  EXPECT_FALSE(chan_.IsEnabled());
  EXPECT_TRUE(chan_.SetColumnText(CHANCOL_FILENAME, "../x.dat"));
  EXPECT_STREQ(chan_.GetDataFileName(), ".._x.dat");
  EXPECT_TRUE(chan_.SetColumnText(CHANCOL_NAME, "123456789012345678901234"));
  EXPECT_STREQ(chan_.GetName(), "123456789012345678901");
  // A cell's own text written back stays (the text is the field itself).
  for (int id : {CHANCOL_NAME, CHANCOL_COMMENT, CHANCOL_FILENAME}) {
    const std::string before = chan_.GetColumnText(id);
    EXPECT_TRUE(chan_.SetColumnText(id, chan_.GetColumnText(id)));
    EXPECT_EQ(chan_.GetColumnText(id), before) << id;
  }
  chan_.SetDataDir(chan_.GetDataDir());
  EXPECT_EQ(chan_.GetDataDir(), dir_.path() + "/");
  EXPECT_FALSE(chan_.SetColumnText(CHANCOL_TEMP, "1"));
}

// ---- Configuration ----

TEST(MeasChanConfigTest, ReadAndWriteTheSection) {
  TempDir dir;
  const std::string ini = dir.file("k.stp");
  ASSERT_TRUE(WriteFileBytes(ini,
                             "[Channel-1]\r\nCode=5\r\nName=123456789012345678901234567890\r\nUnit=\xB0" "C\r\n"
                             "Filename=/data/x/f.dat\r\nPt100=abc\r\n"
                             "[Channel-2]\r\nName=ohne Code\r\n"));
  CMeasChan chan(nullptr, 0);
  EXPECT_EQ(chan.ReadConfig(ini.c_str(), "Channel-1"), 0);
  EXPECT_EQ(chan.GetCode(), 5u);
  EXPECT_STREQ(chan.GetName(), "123456789012345678901");
  EXPECT_STREQ(chan.GetUnit(), "\xB0" "C");
  EXPECT_STREQ(chan.GetDataDir(), "/data/x/");
  EXPECT_STREQ(chan.GetDataFileName(), "f.dat");
  EXPECT_EQ(chan.GetR0(), 0.0);

  CMeasChan other(nullptr, 1);
  EXPECT_EQ(other.ReadConfig(ini.c_str(), "Channel-2"), -4);
  EXPECT_STREQ(other.GetName(), "");
  EXPECT_EQ(other.GetR0(), 100.0);
  EXPECT_EQ(other.ReadConfig(dir.file("none.stp").c_str(), "Channel-1"), -1);
  EXPECT_EQ(other.ReadConfig("", "Channel-1"), -1);

  chan.SetComment("neu");
  EXPECT_EQ(chan.WriteConfig(ini.c_str(), "Channel-1"), 0);
  char buf[64];
  GetPrivateProfileStringA("Channel-1", "Filename", "?", buf, sizeof buf, ini.c_str());
  EXPECT_STREQ(buf, "/data/x/f.dat");
  GetPrivateProfileStringA("Channel-1", "Comment", "?", buf, sizeof buf, ini.c_str());
  EXPECT_STREQ(buf, "neu");
  GetPrivateProfileStringA("Channel-1", "Pt100", "?", buf, sizeof buf, ini.c_str());
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(chan.WriteConfig(ini.c_str(), nullptr), -1);
}

}  // namespace
