/*
 * Checks the single-channel data file end to end. A measuring channel writes a run, the expected
 * bytes are built by hand at fixed header offsets and compared, and a reader takes the file back
 * and reports each header field. Hand-built headers of format versions 4 and 5 are read too.
 * Truncated or inconsistent headers must fail with the given return codes and message-box texts,
 * and the writers must refuse to work without an open file or a written header. Open failures, a
 * full disk simulated by a file-size limit, and copying an open file object are also covered, with
 * clock, time zone, user and message boxes taken from scoped test doubles where a test needs them.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "measure/chan_support.h"
#include "measure/qorn_datafile.h"
#include "measure/qorn_measchan.h"
#include "support/manual_clock.h"
#include "support/scripted_msgbox.h"
#include "support/temp_dir.h"

namespace {

// Name of 25 characters, of which the file keeps 21.
const char kLongName[] = "K\xFChlraum Nord 12345678901";
// The first 21 characters of kLongName; both the header field and the getters give this shortened
// form.
const char kStoredName[] = "K\xFChlraum Nord 1234567";
// 19 characters, well under the 29 that a stored user name keeps (see the copy test), so it is
// stored uncut.
const char kUser19[] = "Anna-Lena_Schmidt_1";

// One channel run: started for a 19-character user at 14:05:09.987 local time
// (13:05:09.987 UTC), three values with the module counters 5, 6 and 7.
// Returns the header image as it stood before the first value.
std::string WriteGoldenRun(const std::string& path, const std::string& dir) {
  // March 13 is before the change to summer time, so Berlin is UTC+1 and the local start is
  // 14:05:09; the 987 ms give the tenths digit 9.
  ManualClockScope clock(MakeUtc100ns(2022, 3, 13, 13, 5, 9, 987), "Europe/Berlin");
  ActiveUserScope user(kUser19, dir);
  ScriptedMessageBoxes boxes;
  CMeasChan chan(nullptr, 0);
  chan.SetName(kLongName);
  chan.SetCode(7);
  chan.SetUnit("\xB0" "C");
  chan.SetComment("Pr\xFC" "fstand A");
  chan.SetDataFilePath(path.c_str());
  chan.SetOnFlag(TRUE);
  // Start writes the bare header at once, so the bytes read next are the header before any start
  // time is filled in.
  EXPECT_EQ(chan.Start(60), 0);
  const std::string header = ReadFileBytes(path);
  // The first value returns 1 and the later ones 0; a record's time is the counter times the
  // interval, here 5 × 60 = 300 s.
  EXPECT_EQ(chan.TakeValue(5, 60, 10000), 1);  // ratio 1.0
  EXPECT_EQ(chan.WriteNewRecord(), 0);
  EXPECT_EQ(chan.TakeValue(6, 60, 13851), 0);  // ratio 1.3851
  EXPECT_EQ(chan.WriteNewRecord(), 0);
  EXPECT_EQ(chan.TakeValue(7, 60, 0), 0);  // refused: the error value
  EXPECT_EQ(chan.WriteNewRecord(), 0);
  // No message box may appear during the whole run.
  EXPECT_EQ(boxes.count(), 0u);
  return header;
}

std::string GoldenHeader() {
  // Every byte not set below stays zero, including the start block at offsets 14 to 49, which is
  // filled only when the first value arrives.
  std::string h(DATAFILE_HEADER_SIZE, '\0');
  // Offset 0 holds the data offset, equal to the header size 1036, and offset 4 holds the record
  // size: 8 bytes, a 4-byte time and a float32.
  PutLE(h, 0, 1036, 4);
  PutLE(h, 4, 8, 4);
  PutLE(h, 8, 33, 2);
  // Format version 6 and one channel; the reader refuses any other channel count.
  PutLE(h, 10, 6, 2);
  PutLE(h, 12, 1, 2);
  // Interval in seconds at 50; name, code, unit and comment follow at fixed offsets, each text
  // zero-padded.
  PutLE(h, 50, 60, 4);
  PutText(h, 54, kStoredName);
  PutLE(h, 76, 7, 4);
  PutText(h, 128, "\xB0" "C");
  PutText(h, 150, "Pr\xFC" "fstand A");
  // Param 0.0, 1.0, 0.0, 100.0 as IEEE doubles.
  PutText(h, 250, std::string("\0\0\0\0\0\0\0\0" "\0\0\0\0\0\0\xF0\x3F" "\0\0\0\0\0\0\0\0" "\0\0\0\0\0\0\x59\x40", 32));
  // The user name at 318 is the last field of the header.
  PutText(h, 318, kUser19);
  return h;
}

TEST(DataFileTest, GoldenHeaderAndRecordsOfOneRun) {
  TempDir dir;
  const std::string path = dir.file("k1.dat");
  const std::string before = WriteGoldenRun(path, dir.path());

  // Before the first value: the bare header, start fields zero.
  std::string expected = GoldenHeader();
  EXPECT_EQ(before, expected);

  // Local start time as FILETIME, then 2022-03-13 14:05:09 and tenths 9.
  PutText(expected, 14, std::string("\x30\x73\xD2\x59\xE3\x36\xD8\x01", 8));
  const DWORD fields[7] = {2022, 3, 13, 14, 5, 9, 9};
  // Seven 4-byte fields from offset 22, in local time: year, month, day, hour, minute, second and
  // tenths.
  for (int i = 0; i < 7; ++i) PutLE(expected, 22 + 4 * static_cast<std::size_t>(i), fields[i], 4);
  // Records: time = counter x 60 s, value as float32 (0.005030, 100.016756, -99.99).
  expected += std::string("\x2C\x01\x00\x00" "\xFB\xD0\xA4\x3B", 8);
  expected += std::string("\x68\x01\x00\x00" "\x94\x08\xC8\x42", 8);
  expected += std::string("\xA4\x01\x00\x00" "\xE1\xFA\xC7\xC2", 8);
  // The whole file is the header plus three 8-byte records: 1036 + 24 bytes.
  EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST(DataFileTest, ReaderReadsTheWrittenFile) {
  TempDir dir;
  const std::string path = dir.file("k1.dat");
  WriteGoldenRun(path, dir.path());

  ManualClockScope clock(MakeUtc100ns(2022, 3, 14), "Europe/Berlin");
  ScriptedMessageBoxes boxes;
  CDataFile reader;
  ASSERT_EQ(reader.Open(path.c_str(), FALSE, TRUE, FALSE, FALSE, FALSE), 0);
  ASSERT_EQ(reader.ReadHeader(), 0);
  EXPECT_EQ(reader.GetVersion(), 6);
  EXPECT_EQ(reader.GetDataOffset(), 1036u);
  EXPECT_EQ(reader.GetRecordSize(), 8u);
  EXPECT_EQ(reader.GetChannelCount(), 1);
  EXPECT_EQ(reader.GetMeaInvSec(), 60u);
  EXPECT_STREQ(reader.GetName(), kStoredName);
  EXPECT_STREQ(reader.GetUnit(), "\xB0" "C");
  EXPECT_STREQ(reader.GetComment(), "Pr\xFC" "fstand A");
  EXPECT_EQ(reader.GetCode(), 7u);
  EXPECT_EQ(reader.GetR0(), 100.0);
  EXPECT_STREQ(reader.GetUserName(), kUser19);
  EXPECT_EQ(reader.GetStartFileTime(), 132916539099870000ull);
  EXPECT_EQ(reader.GetStartFields().nTenths, 9u);
  EXPECT_STREQ(reader.GetStartTimeText(), "13.03.2022 - 14:05:09");
  // Three records of 8 bytes give a data length of 24.
  EXPECT_EQ(reader.GetRecordCount(), 3u);
  EXPECT_EQ(reader.GetDataLength(), 24u);
  // After ReadHeader the current record is the first one, at 300 s, and the first counter is 300 /
  // 60 + 1 = 6.
  EXPECT_EQ(reader.GetReadTime(), 300u);
  EXPECT_EQ(reader.GetFirstCounter(), 6u);  // first time / interval + 1

  // LoadData comes before GetRecord; indexes count from 0, so index 2 is the third record, at 420
  // s, holding the refused value -99.99.
  ASSERT_EQ(reader.LoadData(), 0);
  ASSERT_EQ(reader.GetRecord(2), 0);
  EXPECT_EQ(reader.GetReadTime(), 420u);
  EXPECT_EQ(reader.GetReadValue(), -99.99f);
  // Index 3 is one past the last record and -1 is negative; both are refused with -3.
  EXPECT_EQ(reader.GetRecord(3), -3);
  EXPECT_EQ(reader.GetRecord(-1), -3);
  EXPECT_EQ(boxes.count(), 0u);
}

// Headers of the older versions, built by hand.
std::string OldHeader(WORD version) {
  // Version 4 keeps its start as seven 4-byte fields from offset 18 in a 32-byte block, and
  // version 5 keeps seconds since 1970 at offset 14 in a 24-byte block. Everything after shifts
  // with it: the interval lands at 46 or 38 and the data at intervalOfs + 268, so 314 or 306.
  const std::size_t startBlock = version == 4 ? 32 : 24;
  const std::size_t intervalOfs = 14 + startBlock;
  const std::size_t dataOfs = intervalOfs + 4 + 228 + 20 + 16;
  std::string h(dataOfs, '\0');
  PutLE(h, 0, dataOfs, 4);
  PutLE(h, 4, 8, 4);
  PutLE(h, 10, version, 2);
  PutLE(h, 12, 1, 2);
  if (version == 4) {
    const DWORD fields[7] = {2021, 12, 24, 18, 30, 15, 7};
    for (int i = 0; i < 7; ++i) PutLE(h, 18 + 4 * static_cast<std::size_t>(i), fields[i], 4);
  } else {
    PutLE(h, 14, 1647176709, 4);  // 2022-03-13 13:05:09 UTC
  }
  PutLE(h, intervalOfs, 10, 4);
  PutText(h, intervalOfs + 4, "Alt");
  // With interval 10, the time of 50 s gives the first counter 50 / 10 + 1 = 6.
  h += std::string("\x32\x00\x00\x00" "\x00\x00\xA0\x41", 8);  // 50 s, 20.0
  return h;
}

TEST(DataFileTest, ReaderTakesVersionsFourAndFive) {
  TempDir dir;
  ManualClockScope clock(MakeUtc100ns(2022, 3, 14), "Europe/Berlin");
  ScriptedMessageBoxes boxes;
  struct Case {
    WORD version;
    const char* startText;
  } cases[] = {{4, "24.12.2021 - 18:30:15"}, {5, "13.03.2022 - 14:05:09"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string path = dir.file("v" + std::to_string(c.version) + ".dat");
    ASSERT_TRUE(WriteFileBytes(path, OldHeader(c.version)));
    CDataFile reader;
    ASSERT_EQ(reader.Open(path.c_str(), FALSE, TRUE, FALSE, FALSE, FALSE), 0);
    ASSERT_EQ(reader.ReadHeader(), 0);
    EXPECT_EQ(reader.GetMeaInvSec(), 10u);
    EXPECT_STREQ(reader.GetName(), "Alt");
    // Version 5 seconds are UTC and are shown an hour later as Berlin time; version 4 fields are
    // shown as stored.
    EXPECT_STREQ(reader.GetStartTimeText(), c.startText);
    // Neither older version carries tenths, so they read as 0.
    EXPECT_EQ(reader.GetStartFields().nTenths, 0u);
    EXPECT_EQ(reader.GetRecordCount(), 1u);
    EXPECT_EQ(reader.GetReadValue(), 20.0f);
    EXPECT_EQ(reader.GetFirstCounter(), 6u);
  }
  EXPECT_EQ(boxes.count(), 0u);
}

TEST(DataFileTest, ReaderRefusesBrokenHeaders) {
  TempDir dir;
  ScriptedMessageBoxes boxes;
  // Each variant differs from the golden header in one field only: version 3, version 7, or two
  // channels.
  std::string v3 = GoldenHeader();
  PutLE(v3, 10, 3, 2);
  std::string v7 = GoldenHeader();
  PutLE(v7, 10, 7, 2);
  std::string twoChannels = GoldenHeader();
  PutLE(twoChannels, 12, 2, 2);
  struct Case {
    const char* label;
    std::string bytes;
    int result;
    std::vector<std::string> texts;
  } cases[] = {
      {"short head", GoldenHeader().substr(0, 10), -3, {"Fehler ReadHeader Teil 1"}},
      {"version 3", v3, -3, {"Fehler ReadHeader Teil 1"}},
      {"version 7", v7, -22, {"Fehler ReadHeader Version nicht supported"}},
      {"two channels",
       twoChannels,
       -3,
       {"Fehler ReadHeader Datenfile enth\xE4lt mehr als 1 Kanal > Abbruch!", "Fehler ReadHeader Teil 1"}},
      {"cut in the start time", GoldenHeader().substr(0, 20), -3, {"Fehler ReadHeader V6/1", "Fehler ReadHeader Teil 1"}},
      {"cut in the user", GoldenHeader().substr(0, 330), -3, {"Fehler ReadHeader User", "Fehler ReadHeader Teil 1"}},
      {"cut in the channel parameters",
       GoldenHeader().substr(0, 100),
       -3,
       {"Fehler ReadHeader Channel Para", "Fehler ReadHeader Teil 1"}},
      {"version 4 cut in the start fields",
       OldHeader(4).substr(0, 30),
       -3,
       {"Fehler ReadHeader V4/2", "Fehler ReadHeader Teil 1"}},
      {"version 5 cut in the start", OldHeader(5).substr(0, 16), -3, {"Fehler ReadHeader V5/1", "Fehler ReadHeader Teil 1"}},
      {"version 5 cut in its own block", OldHeader(5).substr(0, 30), -3, {"Fehler ReadHeader Teil 1"}},
  };
  // Each case rewrites the same file and clears the recorded boxes, so only this case's texts are
  // compared. A failing ReadHeader shows "Teil 1" after its own text, except version 7, which
  // returns -22 with one box.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    boxes.Clear();
    const std::string path = dir.file("broken.dat");
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    CDataFile reader;
    ASSERT_EQ(reader.Open(path.c_str(), FALSE, TRUE, FALSE, FALSE, FALSE), 0);
    EXPECT_EQ(reader.ReadHeader(), c.result);
    EXPECT_EQ(boxes.texts(), c.texts);
    // After a failed header LoadData still returns 0, but GetRecord refuses with -1, as if no
    // header had been read.
    EXPECT_EQ(reader.LoadData(), 0);
    EXPECT_EQ(reader.GetRecord(0), -1);  // no header read
  }
}

TEST(DataFileTest, WritersRefuseWithoutFileOrHeader) {
  TempDir dir;
  const std::string path = dir.file("w.dat");
  SYSTEMTIME st = MakeSystemTime(2022, 3, 13, 14, 5, 9, 987);
  CDataFile file;
  // Without an open file every writer returns -1.
  EXPECT_EQ(file.WriteHeader(), -1);
  EXPECT_EQ(file.WriteStartTime(&st), -1);
  EXPECT_EQ(file.WriteRecord(), -1);

  ASSERT_EQ(file.Open(path.c_str(), TRUE, FALSE, FALSE, TRUE, FALSE), 0);
  // Once open but still without a header, the start time is refused with -1 and a record with -2,
  // and nothing reaches the file.
  EXPECT_EQ(file.WriteStartTime(&st), -1);
  EXPECT_EQ(file.WriteRecord(), -2);
  EXPECT_EQ(FileSize(path), 0);

  ASSERT_EQ(file.WriteHeader(), 0);
  // With the header written, a null start time gives -2.
  EXPECT_EQ(file.WriteStartTime(nullptr), -2);
  file.SetRecord(60, 1.5f);
  ASSERT_EQ(file.WriteRecord(), 0);
  // The start time goes into the header; the next record still lands at the end.
  ASSERT_EQ(file.WriteStartTime(&st), 0);
  file.SetRecord(120, 2.5f);
  ASSERT_EQ(file.WriteRecord(), 0);
  const std::string bytes = ReadFileBytes(path);
  // 1036 header bytes plus two 8-byte records give 1052.
  ASSERT_EQ(bytes.size(), 1052u);
  EXPECT_EQ(bytes.substr(1036), std::string("\x3C\0\0\0\0\0\xC0\x3F" "\x78\0\0\0\0\0\x20\x40", 16));
  // 2022 is 0x07E6, so its low byte 0xE6 lands at offset 22, the first start field.
  EXPECT_EQ(bytes[22], '\xE6');  // year 2022 at offset 22

  // Closing forgets the header: a reopened file needs a new one.
  file.Close();
  // Reopened with the last Open flag TRUE, the 1052 bytes stay, but records are refused with -2
  // until a header is written again.
  ASSERT_EQ(file.Open(path.c_str(), TRUE, FALSE, FALSE, TRUE, TRUE), 0);
  EXPECT_EQ(file.WriteRecord(), -2);
  EXPECT_EQ(FileSize(path), 1052);
}

TEST(DataFileTest, OpenFailureCollectsTheCause) {
  TempDir dir;
  CDataFile file;
  // The folder is missing, so the open fails with cause 3. Take returns the collected text and
  // empties it, since the second call shows only the second failure.
  EXPECT_EQ(file.Open(dir.file("missing/x.dat").c_str(), TRUE, FALSE, FALSE, TRUE, FALSE), -1);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Take(),
            "File Open: (3) - Datei oder Verzeichnis nicht gefunden - Pfad ganz oder teilweise ung\xFCltig (ID=3)\n");
  // Opening a file that does not exist for reading gives cause 2.
  EXPECT_EQ(file.Open(dir.file("none.dat").c_str(), FALSE, TRUE, FALSE, FALSE, FALSE), -1);
  EXPECT_EQ(file.Take(), "File Open: (2) - Datei oder Verzeichnis nicht gefunden - Datei nicht gefunden (ID=2)\n");
}

TEST(DataFileTest, OnlyARegularFileIsOpened) {
  TempDir dir;
  const std::string fifo = dir.file("pipe.dat");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // else a write open would block
  ASSERT_GE(reader, 0);
  struct Case {
    std::string path;
    BOOL write;
  };
  // A FIFO opened for writing and for reading, a device and a directory are each refused with
  // cause 5 and leave nothing open.
  const Case cases[] = {{fifo, TRUE}, {fifo, FALSE}, {"/dev/null", TRUE}, {dir.path(), FALSE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CDataFile file;
    EXPECT_EQ(file.Open(c.path.c_str(), c.write, !c.write, FALSE, c.write, FALSE), -1);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Take(),
              "File Open: (5) - Keine normale Datei (Ordner, Pipe oder Ger\xE4t) - Zugriff auf die Datei nicht "
              "m\xF6glich (ID=5)\n");
  }
  close(reader);
}

TEST(DataFileTest, FullDiskFailsTheHeaderAndStopsWriting) {
  TempDir dir;
  CDataFile file;
  ASSERT_EQ(file.Open(dir.file("full.dat").c_str(), TRUE, FALSE, FALSE, TRUE, FALSE), 0);
  const DWORD errors = g_LogFile.GetErrorCount();
  {
    FileSizeLimit limit(100);  // less than a header
    EXPECT_EQ(file.WriteHeader(), -3);
  }
  // The failure sticks: the error flag is set, the header counts as unwritten, and the text names
  // the size limit.
  EXPECT_TRUE(file.HasWriteError());
  EXPECT_FALSE(file.IsHeaderWritten());
  EXPECT_EQ(file.GetWriteErrorText(), "Maximale Dateigr\xF6\xDF" "e erreicht");
  EXPECT_EQ(file.WriteHeader(), -3);  // reported once
  // The two failed WriteHeader calls raise the log's error count by one only.
  EXPECT_EQ(g_LogFile.GetErrorCount(), errors + 1);
}

TEST(DataFileTest, CopyIsClosedAndKeepsTheSettings) {
  TempDir dir;
  CDataFile file;
  file.SetName(kLongName);
  // 36 characters, more than a stored user name keeps.
  file.SetUserName("abcdefghijklmnopqrstuvwxyz0123456789");
  ASSERT_EQ(file.Open(dir.file("c.dat").c_str(), TRUE, FALSE, FALSE, TRUE, FALSE), 0);
  ASSERT_EQ(file.WriteHeader(), 0);
  CDataFile copy;
  // Assignment copies the name and user settings but not the open file. The copy is closed and
  // cannot write (-1), while the source stays open.
  copy = file;
  EXPECT_FALSE(copy.IsOpen());
  EXPECT_STREQ(copy.GetName(), kStoredName);
  EXPECT_STREQ(copy.GetUserName(), "abcdefghijklmnopqrstuvwxyz012");  // 29 and the NUL
  EXPECT_EQ(copy.WriteRecord(), -1);
  EXPECT_TRUE(file.IsOpen());
}

}  // namespace
