// The end of the session as the user sees it: the real program runs on the
// simulated module with a user directory of its own, a message box or a
// dialog is open, and SIGTERM arrives. The program must end at once with
// exit code 0, its options saved, its report file telling why, and every
// record of its running channels readable.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "installed_program.h"
#include "measure/qorn_datafile.h"
#include "support/count_of.h"
#include "support/env_scope.h"

namespace {

namespace fs = std::filesystem;

// The colour of the connection field once the module answers, and of a
// channel ticked in the start/stop dialog.
constexpr Rgb kGreen{0, 255, 0};

class SessionEnd : public InstalledProgramTest {
 protected:
  // As the user does it, each step once the window shows what the step
  // needs: "Demo" becomes the active user, and the first two channels start
  // through "START / STOP". The main window.
  std::string StartTwoChannels(ProgramRun& run) {
    const std::string main = run.WaitForWindow("^Unbenannt - KELVIX$");
    EXPECT_NE(main, "");
    const auto frame = GeometryOf(main);
    EXPECT_TRUE(frame.has_value());
    if (main.empty() || !frame) return "";
    // The connection field turns green once the module answers.
    EXPECT_TRUE(WaitForLook(main, [](const WindowLook& look) { return look.Count(kGreen) > 0; })) << "no connection";

    // "Demo", after "--", in the box at the lower right; "START / STOP" at
    // the lower left changes its look when it is enabled.
    const int buttonX = 123;
    const int buttonY = frame->height - 72;
    const auto buttonLook = [&] { return WindowLook::Of(main, buttonX - 60, buttonY - 12, 120, 24); };
    const std::optional<WindowLook> disabled = buttonLook();
    EXPECT_TRUE(disabled.has_value());
    EXPECT_TRUE(ChooseFromBox(run, main, frame->width - 259, frame->height - 60, 2, 1));
    EXPECT_TRUE(WaitToSee([&] { return buttonLook() != disabled; })) << "\"START / STOP\" stays disabled";

    EXPECT_TRUE(ClickAt(main, buttonX, buttonY));
    const std::string startStop = run.WaitForWindow("^Kan.*le starten und stoppen$");
    EXPECT_NE(startStop, "");
    if (startStop.empty()) return "";
    // From OK through the user's fields into the table, one column right to
    // "Aktion"; a ticked channel's status cell turns green.
    EXPECT_TRUE(KeysInto(startStop, {"Tab", "Tab", "Tab", "Tab", "Tab", "Right", "space", "Down", "space"}));
    EXPECT_TRUE(WaitForLook(startStop, [](const WindowLook& look) { return look.RowRuns(kGreen) == 2; }))
        << "the two channels were not ticked";
    const auto dialog = GeometryOf(startStop);
    EXPECT_TRUE(dialog.has_value());
    if (dialog) {
      EXPECT_TRUE(ClickAt(startStop, dialog->width - 57, 21));  // OK
    }
    EXPECT_TRUE(WaitToSee([&] { return !OnScreen(startStop); })) << "OK did not close the dialog";
    return main;
  }

  // Clicks the box at (x, y) of the window and, once its list shows its
  // entries, the entry of that index. A list that the display has just
  // mapped shows what was beneath it until the program paints it, however
  // long that takes: the list is judged only by a look that shows all the
  // entries, the same on two looks in a row. A list that never shows them
  // is closed.
  static bool ChooseFromBox(ProgramRun& run, const std::string& window, int x, int y, std::size_t entries,
                            std::size_t index) {
    if (!ClickAt(window, x, y)) return false;
    const std::string list = run.WaitForPopup();
    if (list.empty()) return false;
    std::optional<WindowLook> shown;
    const bool painted = WaitForLook(list, [&](const WindowLook& look) {
      const bool settled = shown == look;
      shown = look;
      return settled && look.TextLines(3).size() == entries;
    });
    if (!painted) {
      Keys({"Escape"});
      run.WaitForNoPopup();
      return false;
    }
    const std::vector<int> lines = shown->TextLines(3);
    return ClickAt(list, shown->width() / 2, lines[index]) && run.WaitForNoPopup();
  }

  // The records of a data file as the program's own reader finds them; -1
  // when it cannot read the file.
  static long RecordCount(const std::string& path) {
    CDataFile file;
    if (file.Open(path.c_str(), FALSE, TRUE, FALSE, FALSE, FALSE) != 0 || file.ReadHeader() != 0) return -1;
    return static_cast<long>(file.GetRecordCount());
  }

  std::vector<std::string> DataFiles() const {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(UserFile("data"))) files.push_back(e.path().string());
    return files;
  }
};

TEST_F(SessionEnd, WithAMessageBoxOpen) {
  ProgramRun& run = Start({"/ADMIN"});
  const std::string password = run.WaitForWindow("^Passwort Eingabe$");
  ASSERT_NE(password, "");
  const std::string typed = ShippedPassword();
  ASSERT_FALSE(typed.empty());
  ASSERT_TRUE(TypeInto(password, typed));
  // One dot a character.
  ASSERT_TRUE(WaitForLook(password, [&](const WindowLook& look) {
    return look.ColumnRuns(kBlack) == static_cast<int>(typed.size());
  })) << "the password field did not take the password";
  ASSERT_TRUE(Keys({"Return"}));
  // "Anmeldung erfolgreich! ..."
  ASSERT_NE(run.WaitForWindow("^KELVIX$"), "");
  EndsWithZero();
  EndedBySessionEnd();
}

TEST_F(SessionEnd, WithADialogOpen) {
  ProgramRun& run = Start({"/ADMIN"});
  ASSERT_NE(run.WaitForWindow("^Passwort Eingabe$"), "");
  EndsWithZero();
  EndedBySessionEnd();
}

TEST_F(SessionEnd, WhileMeasuringWithAMessageBoxOpen) {
  ProgramRun& run = Start();
  const std::string main = StartTwoChannels(run);
  ASSERT_NE(main, "");
  ASSERT_TRUE(WaitToSee([&] {
    if (DataFiles().size() != 2) return false;
    for (const std::string& f : DataFiles()) {
      if (RecordCount(f) < 3) return false;
    }
    return true;
  })) << "the channels did not start";

  // "Datei" / "Beenden": the close rule's "Messung läuft ! ..."
  ASSERT_TRUE(KeysInto(main, {"alt+d"}));
  // The menu takes the keyboard before it shows.
  ASSERT_NE(run.WaitForPopup(), "");
  ASSERT_TRUE(Keys({"b"}));
  ASSERT_NE(run.WaitForWindow("^KELVIX$"), "");

  EndsWithZero();
  EndedBySessionEnd();
  EXPECT_NE(ReadFileBytes(UserFile("KELVIX.LOG")).find(std::string(kEndLine) + " - laufende Kan\xE4le: Kanal 1, Kanal 2"),
            std::string::npos);
  for (const std::string& f : DataFiles()) {
    CDataFile file;
    ASSERT_EQ(file.Open(f.c_str(), FALSE, TRUE, FALSE, FALSE, FALSE), 0) << f;
    ASSERT_EQ(file.ReadHeader(), 0) << f;
    ASSERT_EQ(file.LoadData(), 0) << f;
    // Whole records only, each one readable.
    EXPECT_EQ(file.GetDataLength() % file.GetRecordSize(), 0u) << f;
    ASSERT_GE(file.GetRecordCount(), 3u) << f;
    for (DWORD i = 0; i < file.GetRecordCount(); ++i) {
      ASSERT_EQ(file.GetRecord(static_cast<int>(i)), 0) << f << " " << i;
      EXPECT_TRUE(std::isfinite(file.GetReadValue())) << f << " " << i;
    }
  }
}

// Under a file-size limit (ulimit -f) of a few records the writes past it
// fail: the channels show "Maximale Dateigröße erreicht", their files end on
// a whole record, and the program runs on instead of being killed.
TEST_F(SessionEnd, UnderAFileSizeLimit) {
  constexpr long kRecords = 4;
  ProgramRun& run = Start({}, 1036 + kRecords * 8 + 4);
  ASSERT_NE(StartTwoChannels(run), "");
  const std::string cause = "Maximale Dateigr\xF6\xDF" "e erreicht";
  ASSERT_TRUE(WaitToSee([&] { return CountOf(ReadFileBytes(UserFile("KELVIX.LOG")), cause) == 2; }))
      << ReadFileBytes(UserFile("KELVIX.LOG"));
  // The box that names both failures.
  ASSERT_NE(run.WaitForWindow("^KELVIX$"), "");

  EndsWithZero();
  ASSERT_EQ(DataFiles().size(), 2u);
  for (const std::string& f : DataFiles()) {
    EXPECT_EQ(fs::file_size(f), static_cast<std::uintmax_t>(1036 + kRecords * 8)) << f;
    EXPECT_EQ(RecordCount(f), kRecords) << f;
  }
}

#ifdef KELVIX_SLOW_FDATASYNC
// Channel 1's disk does not answer a flush for a while (a slow share), and
// later again, when the session ends: SIGTERM. The program waits its while
// for that file and ends with 0; before its end line, the report file tells
// the second hang, counted and still going on, and names the file left
// behind. The end line comes last.
TEST_F(SessionEnd, WhileADiskIsSlowItsCountIsToldBeforeTheEndLine) {
  const std::string hold = dir_.file("hold");
  const std::string held = hold + ".held";
  // Beside whatever else a slowed run of the tests gives the program.
  const char* others = std::getenv("KELVIX_PROGRAM_PRELOAD");
  EnvScope preload{"KELVIX_PROGRAM_PRELOAD",
                   others != nullptr && *others != '\0' ? std::string(others) + ":" + KELVIX_SLOW_FDATASYNC
                                                         : std::string(KELVIX_SLOW_FDATASYNC)};
  EnvScope slowFile{"KELVIX_SLOW_FILES_MATCHING", "/Kanal 1_"};
  EnvScope holdFile{"KELVIX_SLOW_HOLD_FILE", hold};
  const auto log = [&] { return ReadFileBytes(UserFile("KELVIX.LOG")); };
  // The disk holds the file's next flush, and the program has begun it.
  const auto holdTheDisk = [&] { return WriteFileBytes(hold, "") && WaitToSee([&] { return fs::exists(held); }); };
  const auto letGo = [&] {
    fs::remove(hold);
    fs::remove(held);
  };
  ProgramRun& run = Start();
  ASSERT_NE(StartTwoChannels(run), "");
  ASSERT_TRUE(WaitToSee([&] { return DataFiles().size() == 2; }));

  ASSERT_TRUE(holdTheDisk());
  ASSERT_TRUE(WaitToSee([&] { return CountOf(log(), "Datentr\xE4ger antwortet nicht seit") == 1; })) << log();
  letGo();
  ASSERT_TRUE(WaitToSee([&] { return CountOf(log(), "Datentr\xE4ger antwortet wieder nach") == 1; })) << log();
  ASSERT_TRUE(holdTheDisk());

  EndsWithZero();
  letGo();
  const std::string text = log();
  const std::size_t count = text.find("Messkanal <Kanal 1> - Datentr\xE4ger antwortete 1 mal verz\xF6gert (l\xE4ngste ");
  const std::size_t left = text.find("Programm Ende - Datenfiles nicht rechtzeitig geschlossen");
  const std::size_t end = text.find(std::string(kEndLine) + " - laufende Kan\xE4le: Kanal 1, Kanal 2");
  ASSERT_NE(count, std::string::npos) << text;
  EXPECT_NE(text.find(" und antwortet nicht seit ", count), std::string::npos) << text;
  EXPECT_LT(count, left) << text;
  ASSERT_LT(left, end) << text;
  EXPECT_NE(text.find("Kanal 1_", left), std::string::npos) << text;
  EXPECT_EQ(text.find("\r\n", end), text.size() - 2) << "the end line is the last\n" << text;
}
#endif

TEST_F(SessionEnd, WhileTheSecondStartIsRefused) {
  // The first instance: this test holds the lock that the program sees.
  CSingleInstanceGuard first(kSingleInstanceName, ProgramLockFolder().c_str());
  ASSERT_FALSE(first.IsAnotherInstanceRunning());
  ProgramRun& run = Start();
  ASSERT_NE(run.WaitForWindow("^KELVIX$"), "");  // "QUORIN2010 läuft bereits !"
  EndsWithZero();
  // A refused start writes nothing.
  EXPECT_FALSE(fs::exists(UserFile("KELVIX.LOG")));
  EXPECT_EQ(ReadFileBytes(UserFile("KELVIX.OPT")), "");
}

// Another instance of the program holds the machine's lock (this test, or
// the demo that runs beside it): the program of the tests starts all the same.
TEST_F(SessionEnd, BesideAnotherInstance) {
  if (ownLockFile_.empty()) GTEST_SKIP() << "this system gives the program no mount namespace of its own";
  CSingleInstanceGuard machine(kSingleInstanceName);
  ASSERT_TRUE(machine.HoldsLock() || machine.IsAnotherInstanceRunning()) << machine.GetLockProblem();
  ProgramRun& run = Start();
  ASSERT_NE(run.WaitForWindow("^Unbenannt - KELVIX$"), "") << Output();
  EndsWithZero();
  EndedBySessionEnd();
}

}  // namespace
