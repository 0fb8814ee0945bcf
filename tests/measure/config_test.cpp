// The configuration file of the measurement controller: what a read takes
// from hand-made files, and that a write changes only its own keys.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include <string>

#include "measure/qorn_meas.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "tools_source/logfile.h"

namespace {

class ConfigTest : public ::testing::Test {
 protected:
  ConfigTest() : log_(dir_.file("KELVIX.LOG")), stp_(dir_.file("KELVIX.STP")) {
    g_LogFile.SetFileName(log_.c_str());
  }
  ~ConfigTest() override { g_LogFile.SetFileName(""); }

  std::string Log() const { return ReadFileBytes(log_); }

  TempDir dir_;
  std::string log_;
  std::string stp_;
  CMeasure meas_;
};

enum PathKind { kFile, kNullPath, kEmptyPath, kFolder, kPipe };

struct ReadCase {
  const char* name;
  const char* content;  // nullptr: no file at the path
  PathKind path;
  int result;
  int channels;  // the list holds one stray channel before the read
  DWORD interval;
  int averages;
  int autosave;
  double errorValue;
  const char* iface;
  const char* baudrate;
  const char* collected;  // "%s" stands for the path
};

const char kTwoChannels[] = "[Channel-1]\nCode=5\n[Channel-2]\nCode=6\n";
const char kNoEntry[] =
    "Eintrag f\xFC"
    "r Messung Samplingrate[s] nicht vorhanden (ID=203)\n";
const char kNoChannels[] =
    "Keine Eintr\xE4"
    "ge f\xFC"
    "r Messkan\xE4"
    "le vorhanden (ID=203)\n";

const ReadCase kReadCases[] = {
    {"OnlyIntervalAndCodes", "[Measure]\nSamplingrate[s]=30\n[Channel-1]\nCode=5\n[Channel-2]\nCode=6\n", kFile, 0, 2,
     30, 2, 10, -99.99, "", "125kBaud", ""},
    {"EveryKey",
     "[CAN]\nInterface=Kvaser Leaf #0 (Channel 0)\nBaudrate=250kBaud\n"
     "[Measure]\nSamplingrate[s]=255\nAverageCount=255\nAutosaveInterval=5\nErrorValue=-55.5\nChannels=9\n"
     "[Channel-1]\nCode=1\n",
     kFile, 0, 1, 255, 255, 5, -55.5, "Kvaser Leaf #0 (Channel 0)", "250kBaud", ""},
    {"SmallestInterval", "[Measure]\nSamplingrate[s]=1\nAverageCount=10\n[Channel-1]\nCode=0\n", kFile, 0, 1, 1, 10, 10,
     -99.99, "", "125kBaud", ""},
    {"AverageOneIsTaken", "[Measure]\nSamplingrate[s]=60\nAverageCount=1\n[Channel-1]\nCode=1\n", kFile, 0, 1, 60, 1,
     10, -99.99, "", "125kBaud", ""},
    {"AverageZeroKeepsDefault", "[Measure]\nSamplingrate[s]=60\nAverageCount=0\n[Channel-1]\nCode=1\n", kFile, 0, 1,
     60, 3, 10, -99.99, "", "125kBaud", ""},
    {"AverageBeyondOneByteKeepsDefault", "[Measure]\nSamplingrate[s]=60\nAverageCount=256\n[Channel-1]\nCode=1\n",
     kFile, 0, 1, 60, 3, 10, -99.99, "", "125kBaud", ""},
    {"ErrorValueWithDecimalComma", "[Measure]\nSamplingrate[s]=60\nErrorValue=-55,5\n[Channel-1]\nCode=1\n", kFile, 0, 1,
     60, 2, 10, -55.0, "", "125kBaud", ""},
    {"ErrorValueWithoutNumber", "[Measure]\nSamplingrate[s]=60\nErrorValue=none\n[Channel-1]\nCode=1\n", kFile, 0, 1, 60,
     2, 10, 0.0, "", "125kBaud", ""},
    {"IntervalZero", "[CAN]\nInterface=can1\n[Measure]\nSamplingrate[s]=0\n[Channel-1]\nCode=1\n", kFile, -3, 1, 60, 3,
     10, -99.99, "can1", "125kBaud",
     "Eintrag f\xFC"
     "r Messung Samplingrate[s] ung\xFC"
     "ltig: 0 (erlaubt 1 bis 255) (ID=203)\n"},
    {"IntervalBeyondOneByte", "[Measure]\nSamplingrate[s]=300\n[Channel-1]\nCode=1\n", kFile, -3, 1, 60, 3, 10, -99.99,
     "", "125kBaud",
     "Eintrag f\xFC"
     "r Messung Samplingrate[s] ung\xFC"
     "ltig: 300 (erlaubt 1 bis 255) (ID=203)\n"},
    // A value that is there but unusable is named, not reported as missing.
    {"IntervalNegative", "[Measure]\nSamplingrate[s]=-5\n[Channel-1]\nCode=1\n", kFile, -3, 1, 60, 3, 10, -99.99, "",
     "125kBaud",
     "Eintrag f\xFC"
     "r Messung Samplingrate[s] ung\xFC"
     "ltig: -5 (erlaubt 1 bis 255) (ID=203)\n"},
    {"IntervalNotANumber", "[Measure]\nSamplingrate[s]=abc\n[Channel-1]\nCode=1\n", kFile, -3, 1, 60, 3, 10, -99.99,
     "", "125kBaud",
     "Eintrag f\xFC"
     "r Messung Samplingrate[s] ung\xFC"
     "ltig: abc (erlaubt 1 bis 255) (ID=203)\n"},
    {"IntervalEmpty", "[Measure]\nSamplingrate[s]=\n[Channel-1]\nCode=1\n", kFile, -3, 1, 60, 3, 10, -99.99, "",
     "125kBaud", kNoEntry},
    // An error value whose "%f" text would not fit where it is read back.
    {"ErrorValueTooLarge", "[Measure]\nSamplingrate[s]=30\nErrorValue=1e300\n[Channel-1]\nCode=1\n", kFile, -3, 1, 60,
     3, 10, -99.99, "", "125kBaud",
     "Eintrag f\xFC"
     "r Messung ErrorValue ung\xFC"
     "ltig: 1e300 (ID=203)\n"},
    {"ErrorValueLargestThatFits", "[Measure]\nSamplingrate[s]=30\nErrorValue=-1e250\n[Channel-1]\nCode=1\n", kFile, 0,
     1, 30, 2, 10, -1e250, "", "125kBaud", ""},
    {"IntervalMissing", "[Measure]\nAverageCount=5\n[Channel-1]\nCode=1\n", kFile, -3, 1, 60, 3, 10, -99.99, "",
     "125kBaud", kNoEntry},
    {"NoMeasureSection", kTwoChannels, kFile, -3, 1, 60, 3, 10, -99.99, "", "125kBaud", kNoEntry},
    {"NoChannelSection", "[Measure]\nSamplingrate[s]=60\n", kFile, -3, 0, 60, 2, 10, -99.99, "", "125kBaud",
     kNoChannels},
    {"FirstCodeNegative", "[Measure]\nSamplingrate[s]=60\n[Channel-1]\nCode=-1\n[Channel-2]\nCode=2\n", kFile, -3, 0, 60,
     2, 10, -99.99, "", "125kBaud", kNoChannels},
    {"GapEndsTheList",
     "[Measure]\nSamplingrate[s]=60\n[Channel-1]\nCode=1\n[Channel-2]\nCode=2\n[Channel-4]\nCode=4\n", kFile, 0, 2, 60,
     2, 10, -99.99, "", "125kBaud", ""},
    {"MissingCodeEndsTheList",
     "[Measure]\nSamplingrate[s]=60\n[Channel-1]\nCode=1\n[Channel-2]\nName=x\n[Channel-3]\nCode=3\n", kFile, 0, 1, 60,
     2, 10, -99.99, "", "125kBaud", ""},
    {"NullPath", nullptr, kNullPath, -1, 1, 60, 3, 10, -99.99, "0", "125kBaud",
     "Filename f\xFC"
     "r Konfigurationsfile ung\xFC"
     "ltig (ID=203)\n"},
    {"EmptyPath", nullptr, kEmptyPath, -1, 1, 60, 3, 10, -99.99, "0", "125kBaud",
     "Filename f\xFC"
     "r Konfigurationsfile ung\xFC"
     "ltig (ID=203)\n"},
    {"NoFile", nullptr, kFile, -2, 1, 60, 3, 10, -99.99, "0", "125kBaud",
     "Konfigurationsfile %s nicht gefunden (ID=203)\n"},
    // What is there but cannot be read is named as such, not as missing or
    // empty, and a pipe is not waited on.
    {"Folder", nullptr, kFolder, -4, 1, 60, 3, 10, -99.99, "0", "125kBaud",
     "Konfigurationsfile %s ist ein Ordner (ID=203)\n"},
    {"Pipe", nullptr, kPipe, -4, 1, 60, 3, 10, -99.99, "0", "125kBaud",
     "Konfigurationsfile %s ist keine normale Datei (ID=203)\n"},
};

TEST_F(ConfigTest, ReadFixtures) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    CMeasure meas;
    meas.m_ChanList.AddNew(&meas, 0);
    const std::string file = dir_.file(std::string(c.name) + ".STP");
    if (c.content != nullptr) {
      ASSERT_TRUE(WriteFileBytes(file, c.content));
    }
    if (c.path == kFolder) {
      ASSERT_TRUE(std::filesystem::create_directory(file));
    }
    if (c.path == kPipe) {
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    }
    const char* path = c.path == kNullPath ? nullptr : c.path == kEmptyPath ? "" : file.c_str();

    EXPECT_EQ(meas.ReadConfig(path), c.result);
    EXPECT_EQ(meas.m_ChanList.GetCount(), c.channels);
    EXPECT_EQ(meas.m_nInterval, c.interval);
    EXPECT_EQ(meas.m_nAverageCount, c.averages);
    EXPECT_EQ(meas.m_nAutosaveMinutes, c.autosave);
    EXPECT_DOUBLE_EQ(meas.m_dErrorValue, c.errorValue);
    EXPECT_EQ(meas.m_strInterface, c.iface);
    EXPECT_EQ(meas.m_strBaudrate, c.baudrate);

    std::string collected = c.collected;
    const size_t at = collected.find("%s");
    if (at != std::string::npos) collected.replace(at, 2, file);
    EXPECT_EQ(meas.Take(), collected);
    if (c.result < 0) {
      EXPECT_EQ(meas.GetMessageText() + " (ID=203)\n", collected);
      EXPECT_NE(Log().find("(" + std::to_string(c.result) + ") - Datei: qorn_meas"), std::string::npos);
    }
  }
}

TEST_F(ConfigTest, ChannelSectionsReachTheChannels) {
  ASSERT_TRUE(WriteFileBytes(stp_,
                             "[Measure]\nSamplingrate[s]=10\nErrorValue=-55.5\n"
                             "[Channel-1]\nCode=5\nName=123456789012345678901234567890\nUnit=\xB0"
                             "C\nComment=Kessel\nFilename=/daten/kessel/vorlauf.dat\nPt100=1000.0\n"
                             "[Channel-2]\nCode=6\n"));
  ASSERT_EQ(meas_.ReadConfig(stp_.c_str()), 0);
  ASSERT_EQ(meas_.m_ChanList.GetCount(), 2);

  const CMeasChan* first = meas_.m_ChanList.GetAt(1);
  EXPECT_EQ(first->GetCode(), 5u);
  EXPECT_STREQ(first->GetName(), "123456789012345678901");
  EXPECT_STREQ(first->GetUnit(), "\xB0"
                                 "C");
  EXPECT_STREQ(first->GetComment(), "Kessel");
  EXPECT_STREQ(first->GetDataFilePath(), "/daten/kessel/vorlauf.dat");
  EXPECT_STREQ(first->GetDataFileName(), "vorlauf.dat");
  EXPECT_DOUBLE_EQ(first->GetR0(), 1000.0);

  const CMeasChan* second = meas_.m_ChanList.GetAt(2);
  EXPECT_EQ(second->GetCode(), 6u);
  EXPECT_STREQ(second->GetDataFilePath(), "");
  EXPECT_DOUBLE_EQ(second->GetR0(), 100.0);

  // Channel numbers are list positions; the channels convert with the file's error value.
  for (int n = 1; n <= 2; ++n) {
    EXPECT_EQ(meas_.m_ChanList.GetAt(n)->GetIndex(), n - 1);
    ASSERT_EQ(meas_.m_ChanList.GetAt(n)->GetOwner(), &meas_);
    EXPECT_DOUBLE_EQ(meas_.m_ChanList.GetAt(n)->GetOwner()->GetErrorValue(), -55.5);
  }
}

TEST_F(ConfigTest, ReadsAtMostTwoHundredChannels) {
  std::string content = "[Measure]\nSamplingrate[s]=60\n";
  for (int n = 1; n <= MEAS_MAX_CHANNELS + 1; ++n) content += "[Channel-" + std::to_string(n) + "]\nCode=1\n";
  ASSERT_TRUE(WriteFileBytes(stp_, content));
  EXPECT_EQ(meas_.ReadConfig(stp_.c_str()), 0);
  EXPECT_EQ(meas_.m_ChanList.GetCount(), MEAS_MAX_CHANNELS);
}

// The file as a user may have edited it: comments, keys of no one, quotes,
// blanks around "=", a section of no one, Windows-1252 text.
const char kHandMade[] =
    "; Kelvix Setup\r\n"
    "[CAN]\r\n"
    "Interface=Kvaser Leaf #0\r\n"
    "Baudrate=250kBaud\r\n"
    "\r\n"
    "[Measure]\r\n"
    "Samplingrate[s] = 30\r\n"
    "averagecount=4\r\n"
    "AutosaveInterval=10\r\n"
    "ErrorValue=-99.99\r\n"
    "Channels=2\r\n"
    "Remark=hand-made\r\n"
    "\r\n"
    "[Channel-1]\r\n"
    "Code=5\r\n"
    "Name=Vorlauf\r\n"
    "Unit=\xB0"
    "C\r\n"
    "Comment=Kessel\r\n"
    "Filename=/daten/vorlauf.dat\r\n"
    "Pt100=1000.0\r\n"
    "\r\n"
    "[Channel-2]\r\n"
    "Code=6\r\n"
    "Name=R\xFC"
    "cklauf\r\n"
    "Filename=\"/daten/r\xFC"
    "cklauf.dat\"\r\n"
    "Pt100=100.0 ; Ohm\r\n"
    "\r\n"
    "[Other]\r\n"
    "Key=value\r\n";

TEST_F(ConfigTest, WriteChangesOnlyItsKeys) {
  ASSERT_TRUE(WriteFileBytes(stp_, kHandMade));
  ASSERT_EQ(meas_.ReadConfig(stp_.c_str()), 0);
  meas_.SetConfigFile(stp_.c_str());
  meas_.m_nInterval = 120;
  meas_.m_nAverageCount = 7;
  meas_.m_nAutosaveMinutes = 15;
  meas_.m_dErrorValue = -55.5;
  meas_.m_ChanList.GetAt(1)->SetName("Vorlauf neu");
  meas_.m_ChanList.GetAt(1)->SetComment("Kessel 2");
  meas_.m_ChanList.GetAt(2)->SetDataFilePath("/anders/b.dat");  // a start setting, not stored

  ASSERT_EQ(meas_.WriteConfig(), 0);
  EXPECT_EQ(ReadFileBytes(stp_),
            "; Kelvix Setup\r\n"
            "[CAN]\r\n"
            "Interface=Kvaser Leaf #0\r\n"
            "Baudrate=250kBaud\r\n"
            "\r\n"
            "[Measure]\r\n"
            "Samplingrate[s]=120\r\n"
            "averagecount=7\r\n"
            "AutosaveInterval=15\r\n"
            "ErrorValue=-55.500000\r\n"
            "Channels=2\r\n"
            "Remark=hand-made\r\n"
            "\r\n"
            "[Channel-1]\r\n"
            "Code=5\r\n"
            "Name=Vorlauf neu\r\n"
            "Unit=\xB0"
            "C\r\n"
            "Comment=Kessel 2\r\n"
            "Filename=/daten/vorlauf.dat\r\n"
            "Pt100=1000.0\r\n"
            "\r\n"
            "[Channel-2]\r\n"
            "Code=6\r\n"
            "Name=R\xFC"
            "cklauf\r\n"
            "Filename=\"/daten/r\xFC"
            "cklauf.dat\"\r\n"
            "Pt100=100.0 ; Ohm\r\n"
            "Unit=\r\n"
            "Comment=\r\n"
            "\r\n"
            "[Other]\r\n"
            "Key=value\r\n");

  // What was written comes back at the next start, the averages included.
  CMeasure next;
  ASSERT_EQ(next.ReadConfig(stp_.c_str()), 0);
  EXPECT_EQ(next.m_nInterval, 120u);
  EXPECT_EQ(next.m_nAverageCount, 7);
  EXPECT_EQ(next.m_nAutosaveMinutes, 15);
  EXPECT_DOUBLE_EQ(next.m_dErrorValue, -55.5);
  EXPECT_STREQ(next.m_ChanList.GetAt(1)->GetDataFilePath(), "/daten/vorlauf.dat");
  EXPECT_STREQ(next.m_ChanList.GetAt(2)->GetDataFilePath(),
               "/daten/r\xFC"
               "cklauf.dat");
}

TEST_F(ConfigTest, WriteAfterFailedReadCreatesTheFile) {
  // A failed start keeps the path, so the setup dialog's OK still stores the setup.
  EXPECT_EQ(meas_.ReadConfig(stp_.c_str()), -2);
  meas_.SetConfigFile(stp_.c_str());
  ASSERT_EQ(meas_.WriteConfig(), 0);
  EXPECT_EQ(ReadFileBytes(stp_),
            "[Measure]\r\n"
            "Samplingrate[s]=60\r\n"
            "AverageCount=3\r\n"
            "AutosaveInterval=10\r\n"
            "ErrorValue=-99.990000\r\n"
            "Channels=0\r\n");
}

TEST_F(ConfigTest, WriteFailures) {
  EXPECT_EQ(meas_.WriteConfig(), -1);
  EXPECT_NE(Log().find("Path Not Set (-1) - Datei: qorn_meas"), std::string::npos);

  const std::string lost = dir_.file("missing/KELVIX.STP");
  meas_.SetConfigFile(lost.c_str());
  EXPECT_EQ(meas_.WriteConfig(), -2);
  EXPECT_NE(Log().find("Konfigurationsfile " + lost + " konnte nicht geschrieben werden (-2)"), std::string::npos);

  // A line break would plant keys of its own: that key is refused, the others are written.
  ASSERT_TRUE(WriteFileBytes(stp_, kTwoChannels));
  meas_.SetConfigFile(stp_.c_str());
  meas_.m_ChanList.AddNew(&meas_, 0);
  meas_.m_ChanList.AddNew(&meas_, 1);
  meas_.m_ChanList.GetAt(1)->SetName("A\r\nCode=-1");
  meas_.m_ChanList.GetAt(2)->SetComment("zweiter");
  EXPECT_EQ(meas_.WriteConfig(), -2);
  EXPECT_EQ(ReadFileBytes(stp_),
            "[Channel-1]\nCode=5\nUnit=\r\nComment=\r\n[Channel-2]\nCode=6\nName=\r\nUnit=\r\nComment=zweiter\r\n"
            "\r\n[Measure]\r\nSamplingrate[s]=60\r\nAverageCount=3\r\nAutosaveInterval=10\r\n"
            "ErrorValue=-99.990000\r\nChannels=2\r\n");
}

TEST_F(ConfigTest, UnreadableFileIsNamedAsSuch) {
  ASSERT_TRUE(WriteFileBytes(stp_, kTwoChannels));
  ASSERT_EQ(chmod(stp_.c_str(), 0), 0);
  const std::string result = RunInChild(
      [&] {
        CMeasure meas;
        const int rc = meas.ReadConfig(stp_.c_str());
        return std::to_string(rc) + " " + meas.Take();
      },
      true);
  EXPECT_EQ(result, "-4 Konfigurationsfile " + stp_ + " nicht lesbar (keine Berechtigung) (ID=203)\n");
}

// Names, units and comments with blanks at either end or in quotes come back
// as they were written.
TEST_F(ConfigTest, ChannelTextsReadBackUnchanged) {
  const struct {
    const char* name;
    const char* unit;
    const char* comment;
  } cases[] = {
      {" Ofen ", "\xB0" "C ", "  links"},
      {"\"Ofen\"", "'K'", "\"halb"},
      {"\t123456789012345678\t", "\"\"", "'"},
  };
  ASSERT_TRUE(WriteFileBytes(stp_, "[Measure]\nSamplingrate[s]=60\n[Channel-1]\nCode=1\n[Channel-2]\nCode=2\n"
                                   "[Channel-3]\nCode=3\n"));
  ASSERT_EQ(meas_.ReadConfig(stp_.c_str()), 0);
  meas_.SetConfigFile(stp_.c_str());
  for (int n = 1; n <= 3; ++n) {
    meas_.m_ChanList.GetAt(n)->SetName(cases[n - 1].name);
    meas_.m_ChanList.GetAt(n)->SetUnit(cases[n - 1].unit);
    meas_.m_ChanList.GetAt(n)->SetComment(cases[n - 1].comment);
  }
  ASSERT_EQ(meas_.WriteConfig(), 0);

  CMeasure next;
  ASSERT_EQ(next.ReadConfig(stp_.c_str()), 0);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_STREQ(next.m_ChanList.GetAt(n)->GetName(), cases[n - 1].name);
    EXPECT_STREQ(next.m_ChanList.GetAt(n)->GetUnit(), cases[n - 1].unit);
    EXPECT_STREQ(next.m_ChanList.GetAt(n)->GetComment(), cases[n - 1].comment);
  }
}

// Every average count that the setup dialog takes comes back at the next start.
TEST_F(ConfigTest, AverageCountReadsBackAsWritten) {
  for (const int averages : {1, 2, 20, 255}) {
    SCOPED_TRACE(averages);
    ASSERT_TRUE(WriteFileBytes(stp_, "[Measure]\nSamplingrate[s]=60\n[Channel-1]\nCode=1\n"));
    CMeasure meas;
    ASSERT_EQ(meas.ReadConfig(stp_.c_str()), 0);
    meas.SetConfigFile(stp_.c_str());
    meas.m_nAverageCount = static_cast<BYTE>(averages);
    ASSERT_EQ(meas.WriteConfig(), 0);
    CMeasure next;
    ASSERT_EQ(next.ReadConfig(stp_.c_str()), 0);
    EXPECT_EQ(next.m_nAverageCount, averages);
  }
}

// An R0 is taken only when the "Pt100" text written for it reads back as the
// same value; a refused one leaves R0 and the file as they were.
TEST_F(ConfigTest, R0ThatCannotReadBackIsRefused) {
  const struct {
    const char* typed;
    bool taken;
    double value;
  } cases[] = {
      {"100.0", true, 100.0},          {"0.5", true, 0.5},
      {"1000.123456", true, 1000.123456}, {"0.000001", true, 1e-6},
      {"1e91", true, 1e91},            {"1e-7", false, 0},
      {"1000.1234567", false, 0},      {"1e92", false, 0},
      {"1e120", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(WriteFileBytes(stp_, "[Measure]\nSamplingrate[s]=60\n[Channel-1]\nCode=1\nPt100=1000.0\n"));
    CMeasure meas;
    ASSERT_EQ(meas.ReadConfig(stp_.c_str()), 0);
    meas.SetConfigFile(stp_.c_str());
    CMeasChan* chan = meas.m_ChanList.GetAt(1);
    EXPECT_EQ(chan->SetColumnText(CHANCOL_R0, c.typed) != 0, c.taken);
    EXPECT_EQ(chan->GetR0(), c.taken ? c.value : 1000.0);
    ASSERT_EQ(meas.WriteConfig(), 0);
    CMeasure next;
    ASSERT_EQ(next.ReadConfig(stp_.c_str()), 0);
    EXPECT_EQ(next.m_ChanList.GetAt(1)->GetR0(), chan->GetR0());
  }

  // Set around the check, it is not written: the file keeps its value.
  ASSERT_TRUE(WriteFileBytes(stp_, "[Measure]\nSamplingrate[s]=60\n[Channel-1]\nCode=1\nPt100=1000.0\n"));
  ASSERT_EQ(meas_.ReadConfig(stp_.c_str()), 0);
  meas_.SetConfigFile(stp_.c_str());
  meas_.m_ChanList.GetAt(1)->SetR0(1e-7);
  EXPECT_EQ(meas_.WriteConfig(), -2);
  CMeasure next;
  ASSERT_EQ(next.ReadConfig(stp_.c_str()), 0);
  EXPECT_EQ(next.m_ChanList.GetAt(1)->GetR0(), 1000.0);
}

// An error value is taken only when what is written reads back as the same
// number.
TEST_F(ConfigTest, ErrorValueThatCannotReadBackIsRefused) {
  const struct {
    double value;
    int result;
  } cases[] = {
      {-55.5, 0},
      {-1e250, 0},
      {1e251, 0},
      {1e252, -1},
      {1e300, -1},
      {-HUGE_VAL, -1},
      {std::nan(""), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(WriteFileBytes(stp_, "[Measure]\nSamplingrate[s]=60\n[Channel-1]\nCode=1\n"));
    CMeasure meas;
    ASSERT_EQ(meas.ReadConfig(stp_.c_str()), 0);
    meas.SetConfigFile(stp_.c_str());
    EXPECT_EQ(meas.SetErrorValue(c.value), c.result);
    EXPECT_DOUBLE_EQ(meas.m_dErrorValue, c.result == 0 ? c.value : -99.99);
    ASSERT_EQ(meas.WriteConfig(), 0);
    CMeasure next;
    ASSERT_EQ(next.ReadConfig(stp_.c_str()), 0);
    EXPECT_EQ(next.m_dErrorValue, meas.m_dErrorValue);
  }

  // Set around the check, it is not written: the file keeps its value.
  ASSERT_TRUE(WriteFileBytes(stp_, "[Measure]\nSamplingrate[s]=60\nErrorValue=-1.5\n[Channel-1]\nCode=1\n"));
  ASSERT_EQ(meas_.ReadConfig(stp_.c_str()), 0);
  meas_.SetConfigFile(stp_.c_str());
  meas_.m_dErrorValue = 1e300;
  EXPECT_EQ(meas_.WriteConfig(), -2);
  CMeasure next;
  ASSERT_EQ(next.ReadConfig(stp_.c_str()), 0);
  EXPECT_DOUBLE_EQ(next.m_dErrorValue, -1.5);
}

}  // namespace
