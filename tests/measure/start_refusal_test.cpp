// Starts that do not run, on the record writer's threads: each one leaves the
// channel's row as the start/stop dialog found it and writes one report line;
// a file that a writer still holds is never started again, a start whose
// writer gets no thread leaves neither a file nor a descriptor behind, and a
// start whose header fails later is undone to the row before its OK.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "measure/chan_support.h"
#include "measure/qorn_measchanlist.h"
#include "measure/recordwriter.h"
#include "support/count_of.h"
#include "support/held_flush.h"
#include "support/manual_clock.h"
#include "support/scripted_msgbox.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace {

class WriterOwner : public TestOwner {
 public:
  CRecordWriter* GetRecordWriter() override { return &writer; }
  CRecordWriter writer;
};

// Writer threads cannot be made while it lives, as at a process limit.
class ThreadsRefused {
 public:
  explicit ThreadsRefused(int error) { SetWriterThreadFailure(error); }
  ~ThreadsRefused() { SetWriterThreadFailure(0); }
  ThreadsRefused(const ThreadsRefused&) = delete;
  ThreadsRefused& operator=(const ThreadsRefused&) = delete;
};

// The descriptors of this process open on files in the folder, a removed file too.
int DescriptorsIn(const std::string& folder) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
    if (!ec && target.rfind(folder + "/", 0) == 0) ++n;
  }
  return n;
}

std::string HeldText(int channel, const std::string& path) {
  return "Messkanal <K" + std::to_string(channel) + "> - Datenfile <" + path +
         "> wird noch geschrieben - Start abgebrochen!";
}

class StartRefusal : public ::testing::Test {
 protected:
  StartRefusal()
      : clock_(MakeUtc100ns(2022, 3, 13, 9, 5, 7)), user_("Ute", dir_.path()), log_(dir_.file("KELVIX.LOG")) {
    g_LogFile.SetFileName(log_.c_str());
    list_.SetOwner(&owner_);
    for (int n = 1; n <= 2; ++n) {
      list_.AddNew(&owner_, n - 1);
      list_.GetAt(n)->SetName(("K" + std::to_string(n)).c_str());
    }
  }
  ~StartRefusal() override {
    for (int n = 1; n <= list_.GetCount(); ++n) Stop(n);
    g_LogFile.SetFileName("");
  }

  // The start/stop dialog's OK with these channels ticked on these paths
  // (overwriting confirmed), then the start: the number of running channels.
  int StartWith(const std::vector<std::pair<int, std::string>>& paths) {
    CMeasChanList copy;
    copy.Copy(list_);
    for (const auto& [n, path] : paths) {
      copy.GetAt(n)->SetDataFilePath(path.c_str());
      copy.GetAt(n)->SetOverwriteOk(TRUE);
      copy.GetAt(n)->SetOnFlag(TRUE);
    }
    list_.CopyFileNames(copy);
    return list_.StartStopChannels(60);
  }
  // The start/stop dialog's OK with this channel ticked to stop it.
  int StopWith(int n) {
    CMeasChanList copy;
    copy.Copy(list_);
    copy.GetAt(n)->SetOnFlag(FALSE);
    list_.CopyFileNames(copy);
    return list_.StartStopChannels(60);
  }
  // Stops the channel and waits until its file is closed.
  void Stop(int n) {
    Chan(n)->Stop();
    EXPECT_TRUE(Chan(n)->WaitClosed(kHangBoundMs)) << n;
  }
  // A value for the channel, handed to its file's writer.
  void Value(int n, DWORD counter) {
    Chan(n)->TakeValue(counter, 60, 10000);
    EXPECT_EQ(Chan(n)->WriteNewRecord(), 0);
  }
  std::vector<DWORD> Times(const std::string& path) const {
    std::vector<DWORD> times;
    for (const Record& r : Records(ReadFileBytes(path))) times.push_back(r.time);
    return times;
  }
  // What the report file got since it held `before`: one whole line, or "" and a failure.
  std::string NewLine(const std::string& before) const {
    const std::string now = ReadFileBytes(log_);
    EXPECT_EQ(now.substr(0, before.size()), before);
    const std::string added = now.size() > before.size() ? now.substr(before.size()) : "";
    EXPECT_EQ(CountOf(added, "\r\n"), 1u) << added;
    return added;
  }
  CMeasChan* Chan(int n) const { return list_.GetAt(n); }

  TempDir dir_;
  ManualClockScope clock_;
  ActiveUserScope user_;
  std::string log_;
  WriterOwner owner_;  // outlives the channels, which close through it
  CMeasChanList list_;
  ScriptedMessageBoxes boxes_;
};

// The row keeps the names it had before the dialog's OK, whatever refused the
// start, and the report file gets one line for it, as for a file that cannot
// be opened.
TEST_F(StartRefusal, EveryRefusedStartLeavesTheRowAsItWasAndWritesOneLine) {
  const std::string last = dir_.file("last.dat");
  const std::string fresh = dir_.file("new.dat");
  const std::string missing = dir_.file("missing/new.dat");
  const std::string inMeasChan = " (-1) - Datei: qorn_measchan (Zeile ";
  const char kThreadCause[] = "Schreib-Thread nicht gestartet (Vor\xFC" "bergehend nicht verf\xFC" "gbar)";
  struct Case {
    const char* what;
    std::string path;
    bool lastFileHangs;
    int threadError;
    bool otherRunsOnIt;  // channel 1 runs on the path
    std::string box;
    std::string line;  // how the report line starts
  };
  const Case cases[] = {
      {"last run's file still being written", fresh, true, 0, false,
       "Messkanal <K2> - Datenfile des letzten Laufs wird noch geschrieben - Start abgebrochen!",
       "Messkanal <K2> - Datenfile des letzten Laufs wird noch geschrieben - Start abgebrochen!" + inMeasChan},
      {"file held by another channel", fresh, false, 0, true, HeldText(2, fresh), HeldText(2, fresh) + inMeasChan},
      {"no name", "", false, 0, false, "Messkanal <K2> - Datenfile Name nicht gesetzt - Start abgebochen!",
       "Messkanal <K2> - Datenfile Name nicht gesetzt - Start abgebochen!" + inMeasChan},
      {"missing folder", missing, false, 0, false,
       "Messkanal <K2> - Datenfile konnte nicht ge\xF6" "ffnet werden - Start abgebochen!\nFehler: File Open: (3) - "
       "Datei oder Verzeichnis nicht gefunden - Pfad ganz oder teilweise ung\xFCltig (ID=3)\n",
       "Datenfile <" + missing + "> nicht ge\xF6" "ffnet: Datei oder Verzeichnis nicht gefunden (-1) - Datei: "
       "qorn_datafile (Zeile "},
      {"no thread for the writer", fresh, false, EAGAIN, false,
       "Messkanal <K2> - Datenfile konnte nicht geschrieben werden - Start abgebrochen!\nFehler: " +
           std::string(kThreadCause),
       "Datenfile <" + fresh + "> - Schreiben fehlgeschlagen: " + kThreadCause +
           " (-3) - Datei: qorn_datafile (Zeile "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<HeldFlush> hung;
    if (c.lastFileHangs) {
      hung.emplace(last);
    }
    ASSERT_EQ(StartWith({{2, last}}), 1);
    if (c.lastFileHangs) {
      ASSERT_TRUE(hung->WaitUntilHeld());
      Chan(2)->Stop();
      ASSERT_TRUE(Chan(2)->IsClosing());
    } else {
      Stop(2);
    }
    if (c.otherRunsOnIt) {
      ASSERT_EQ(StartWith({{1, c.path}}), 1);
    }
    const std::string before = ReadFileBytes(log_);
    boxes_.Clear();
    {
      ThreadsRefused refused(c.threadError);
      EXPECT_EQ(StartWith({{2, c.path}}), c.otherRunsOnIt ? 1 : 0);
    }
    EXPECT_FALSE(Chan(2)->IsOn());
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{c.box});
    EXPECT_EQ(Chan(2)->GetDataDir(), dir_.path() + "/");
    EXPECT_STREQ(Chan(2)->GetDataFileName(), "last.dat");
    EXPECT_STREQ(Chan(2)->GetDataFilePath(), last.c_str());
    EXPECT_STREQ(Chan(2)->GetColumnText(CHANCOL_FILENAME), "last.dat");
    EXPECT_EQ(NewLine(before).rfind(c.line, 0), 0u) << NewLine(before);

    hung.reset();
    Stop(1);
    ASSERT_TRUE(Chan(2)->WaitClosed(kHangBoundMs));
  }
}

// A file still being written by one channel's writer is given to another
// channel: under its own name, under another spelling of it, or through a
// hard link; its writer's channel stopped or still running. The start is
// refused without touching the file, which ends with its own run's records.
TEST_F(StartRefusal, FileStillBeingWrittenIsNotStartedAgain) {
  const std::string held = dir_.file("k1.dat");
  const std::string link = dir_.file("link.dat");
  const struct {
    const char* what;
    std::string path;  // channel 2's
    bool holderStops;
  } cases[] = {
      {"same name", held, true},
      {"another spelling", dir_.path() + "/./k1.dat", true},
      {"hard link", link, true},
      {"hard link, writer's channel running", link, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(StartWith({{1, held}}), 1);
    Value(1, 1);
    owner_.writer.Flush();
    HeldFlush hung(held);
    Value(1, 2);
    ASSERT_TRUE(hung.WaitUntilHeld());
    if (c.holderStops) Chan(1)->Stop();
    ASSERT_EQ(::link(held.c_str(), link.c_str()), 0);
    const std::string bytes = ReadFileBytes(held);
    ASSERT_EQ(bytes.size(), DATAFILE_HEADER_SIZE + 2 * DATAFILE_RECORD_SIZE);
    const std::string before = ReadFileBytes(log_);
    boxes_.Clear();

    EXPECT_EQ(StartWith({{2, c.path}}), c.holderStops ? 0 : 1);
    EXPECT_FALSE(Chan(2)->IsOn());
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{HeldText(2, c.path)});
    EXPECT_EQ(NewLine(before).rfind(HeldText(2, c.path) + " (-1) - Datei: qorn_measchan (Zeile ", 0), 0u);
    EXPECT_STREQ(Chan(2)->GetDataFilePath(), "");  // as before the dialog's OK
    EXPECT_EQ(ReadFileBytes(held), bytes);

    if (!c.holderStops) Value(1, 3);
    hung.Open();
    Stop(1);
    EXPECT_EQ(Times(held), c.holderStops ? (std::vector<DWORD>{60, 120}) : (std::vector<DWORD>{60, 120, 180}));
    EXPECT_EQ(ReadFileBytes(held).substr(DATAFILE_OFS_CHANNELPARA, 3), std::string("K1\0", 3));
    ASSERT_EQ(::unlink(link.c_str()), 0);
  }
  // Once closed, the file is free for any channel.
  boxes_.Clear();
  EXPECT_EQ(StartWith({{2, held}}), 1);
  EXPECT_EQ(boxes_.count(), 0u);
}

// Every text that the rows can show of a channel.
std::vector<std::string> RowTexts(CMeasChan* chan) {
  std::vector<std::string> texts;
  for (int id = CHANCOL_NAME; id <= CHANCOL_R0; ++id) texts.emplace_back(chan->GetColumnText(id));
  return texts;
}

// Channel 1 ran before: its file, values, its start time. Later it is
// started again through the dialog's OK on a new file whose header the disk
// holds, and values come. Whatever the user does meanwhile, when the header
// fails at last the row goes back to what it showed before that OK, and the
// new file is gone.
TEST_F(StartRefusal, StartWhoseHeaderFailsLaterGoesBackToTheRowBeforeItsOk) {
  enum Meanwhile { kNothing, kValuesUntilTheStop, kUsersStop, kUsersStopAndAnotherStart, kUsersStopAndARefusedRestart };
  const struct {
    const char* what;
    Meanwhile meanwhile;
  } cases[] = {
      {"nothing", kNothing},
      {"values between the switch-off and the stop", kValuesUntilTheStop},
      {"the user's stop", kUsersStop},
      {"the user's stop, then another channel's start", kUsersStopAndAnotherStart},
      {"the user's stop, then a restart refused", kUsersStopAndARefusedRestart},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ++run;
    const std::string earlier = dir_.file("a" + std::to_string(run) + ".dat");
    ASSERT_EQ(StartWith({{1, earlier}}), 1);
    for (DWORD counter = 1; counter <= 3; ++counter) {
      Chan(1)->TakeValue(counter, 60, static_cast<WORD>(10000 + 300 * counter));
      ASSERT_EQ(Chan(1)->WriteNewRecord(), 0);
    }
    Stop(1);
    const std::vector<std::string> before = RowTexts(Chan(1));
    const std::string bytes = ReadFileBytes(earlier);
    // A start at another time, so that its start time differs.
    platform::AdvanceClockMs(65000);

    const std::string fresh = dir_.file("b" + std::to_string(run) + ".dat");
    HeldFlush hung(fresh);
    ASSERT_EQ(StartWith({{1, fresh}}), 1);
    ASSERT_TRUE(hung.WaitUntilHeld());
    for (DWORD counter = 1; counter <= 2; ++counter) {
      Chan(1)->TakeValue(counter, 60, static_cast<WORD>(13000 + 300 * counter));
      ASSERT_EQ(Chan(1)->WriteNewRecord(), 0);
    }
    ASSERT_NE(RowTexts(Chan(1)), before);
    if (c.meanwhile >= kUsersStop) {
      ASSERT_EQ(StopWith(1), 0);
      ASSERT_TRUE(Chan(1)->IsClosing());
    }
    if (c.meanwhile == kUsersStopAndAnotherStart) {
      ASSERT_EQ(StartWith({{2, dir_.file("other.dat")}}), 1);
    }
    if (c.meanwhile == kUsersStopAndARefusedRestart) {
      const std::vector<std::string> stopped = RowTexts(Chan(1));
      boxes_.Clear();
      ASSERT_EQ(StartWith({{1, dir_.file("again.dat")}}), 0);
      EXPECT_EQ(boxes_.count(), 1u);
      EXPECT_EQ(RowTexts(Chan(1)), stopped);
    }

    // The failure, taken as the controller's cycle takes it.
    hung.Fail(EIO);
    Chan(1)->WaitWritten();
    Chan(1)->TakeWriterFailure();
    Chan(1)->TakeClosed();
    ASSERT_TRUE(Chan(1)->TakeUntoldWriteError());
    ASSERT_TRUE(Chan(1)->HasHeaderFailed());
    const BOOL toStop = Chan(1)->SwitchOffFailedStart();
    EXPECT_EQ(toStop, c.meanwhile < kUsersStop ? TRUE : FALSE);
    if (c.meanwhile == kValuesUntilTheStop) {
      Chan(1)->TakeValue(3, 60, 14000);
      Chan(1)->WriteNewRecord();
    }
    if (toStop) list_.StartStopChannels(60);

    EXPECT_FALSE(Chan(1)->IsRunning());
    // Once the failed file is closed, as the row shows until then.
    EXPECT_TRUE(Chan(1)->WaitClosed(kHangBoundMs));
    EXPECT_EQ(RowTexts(Chan(1)), before);
    EXPECT_EQ(ReadFileBytes(earlier), bytes);
    EXPECT_EQ(FileSize(fresh), -1);
    Stop(2);
  }
}

// The system refuses the new file's writer a thread: the start is refused
// with the cause, the file it began is gone with its descriptor, and the
// channels already running go on writing.
TEST_F(StartRefusal, StartWithoutAWriterThreadLeavesNoFileAndTheOthersRunOn) {
  const std::string k1 = dir_.file("k1.dat");
  const std::string k2 = dir_.file("k2.dat");
  ASSERT_EQ(StartWith({{1, k1}}), 1);
  Value(1, 1);
  owner_.writer.Flush();
  const int descriptors = DescriptorsIn(dir_.path());
  ASSERT_EQ(descriptors, 1);
  {
    ThreadsRefused refused(EAGAIN);
    EXPECT_EQ(StartWith({{2, k2}}), 1);
  }
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text,
            "Messkanal <K2> - Datenfile konnte nicht geschrieben werden - Start abgebrochen!\nFehler: Schreib-Thread "
            "nicht gestartet (Vor\xFC" "bergehend nicht verf\xFC" "gbar)");
  EXPECT_FALSE(Chan(2)->IsOn());
  EXPECT_FALSE(Chan(2)->IsOpen());
  EXPECT_FALSE(Chan(2)->IsClosing());
  EXPECT_EQ(FileSize(k2), -1);
  EXPECT_EQ(DescriptorsIn(dir_.path()), descriptors);

  Value(1, 2);
  owner_.writer.Flush();
  EXPECT_EQ(Times(k1), (std::vector<DWORD>{60, 120}));
  // With threads again, the channel starts.
  EXPECT_EQ(StartWith({{2, k2}}), 2);
  EXPECT_EQ(boxes_.count(), 1u);
}

}  // namespace
