// The end of the session as the user sees it: the real program runs on the
// simulated module with a user directory of its own, a message box or a
// dialog is open, and SIGTERM arrives. The program must end at once with
// exit code 0, its options saved, its report file telling why, and every
// record of its running channels readable.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/singleinstance.h"
#include "measure/qorn_datafile.h"
#include "platform/ini.h"
#include "private_lock.h"
#include "program_run.h"
#include "support/count_of.h"
#include "support/env_scope.h"
#include "support/program_user_dir.h"
#include "support/temp_dir.h"
#include "window_look.h"

namespace {

namespace fs = std::filesystem;

const char kEndLine[] = "Programm Ende durch Sitzungsende";

// The administrator password that the program ships with.
std::string DefaultPassword() {
  char password[64] = "";
  GetPrivateProfileStringA("Admin", "DefaultPassword", "", password, sizeof password, KELVIX_SHIPPED_SETTINGS);
  return password;
}

// The colour of the connection field once the module answers, and of a
// channel ticked in the start/stop dialog; the dots of a password field.
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlack{0, 0, 0};

class SessionEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests type into the program's windows: runs on the same display
    // wait here for each other.
    testsLock_ = ::open(TestsLockFile().c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(testsLock_, 0);
    ASSERT_EQ(::flock(testsLock_, LOCK_EX), 0);

    // The program's single-instance lock is a file of this test, so that it
    // runs beside another instance on the machine. Where the system gives no
    // namespace for that, the tests wait for the machine's lock.
    fs::create_directories(LockFolder());
    ASSERT_TRUE(WriteFileBytes(OwnLockFile(), ""));
    if (!PrivateLockAvailable(OwnLockFile())) {
      ownLockFile_.clear();
      ASSERT_TRUE(WaitToSee([] { return !CSingleInstanceGuard(kSingleInstanceName).IsAnotherInstanceRunning(); }))
          << "another KELVIX runs on this machine, and this system gives no mount namespace of its own to the program";
    }

    // The demo's user directory: four channels on the stand-in library, one
    // user, an empty options file; the settings store points at it.
    ASSERT_TRUE(PrepareProgramUserDir(UserDir(), 4, {"Demo"}, true));
    Install();
  }

  // An installation of the program as a user sets it up for the stand-in CAN
  // library: the program, the library beside it and the shipped files, the
  // settings file naming the library in [CAN] Library. The settings file is
  // the one that ships: the copy beside the built program is the user's.
  void Install() {
    const fs::path built = fs::path(KELVIX_PROGRAM).parent_path();
    const fs::path bin = dir_.file("bin");
    fs::create_directories(bin);
    for (const char* file : {"kelvix", KELVIX_SIM_CANLIB}) {
      std::error_code ec;
      fs::create_hard_link(built / file, bin / file, ec);
      if (ec) {
        ASSERT_TRUE(fs::copy_file(built / file, bin / file)) << file;
      }
    }
    ASSERT_TRUE(fs::copy_file(built / "kelvix_vorlage.stp", bin / "kelvix_vorlage.stp"));
    const std::string ini = (bin / "kelvix.ini").string();
    ASSERT_TRUE(fs::copy_file(KELVIX_SHIPPED_SETTINGS, ini));
    ASSERT_TRUE(WritePrivateProfileStringA("CAN", "Library", KELVIX_SIM_CANLIB, ini.c_str()));
  }

  void TearDown() override {
    program_.reset();
    if (testsLock_ >= 0) ::close(testsLock_);
  }

  // The folder of the lock that the program started by the test takes for
  // the machine's.
  std::string LockFolder() const { return dir_.file("lock"); }
  std::string OwnLockFile() const { return LockFolder() + "/" + CSingleInstanceGuard::LockFileName(kSingleInstanceName); }
  static std::string TestsLockFile() {
    std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    for (char& c : display) {
      if (c == '/' || c == ':') c = '_';
    }
    return "/tmp/kelvix-session-tests" + display + ".lock";
  }

  std::string UserDir() const { return dir_.file("user"); }
  std::string UserFile(const std::string& name) const { return UserDir() + "/" + name; }

  ProgramRun& Start(const std::vector<std::string>& args = {}, long fileSizeLimit = -1) {
    std::vector<std::string> argv{dir_.file("bin/kelvix")};
    argv.insert(argv.end(), args.begin(), args.end());
    program_ = std::make_unique<ProgramRun>(argv, dir_.file("config"), dir_.file("output.txt"), ownLockFile_,
                                            fileSizeLimit);
    return *program_;
  }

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

  // Clicks the box at (x, y) of the window and, once its list shows all its
  // entries, the entry of that index. A list opened while the program still
  // filled the box is closed, and the box opened again.
  static bool ChooseFromBox(ProgramRun& run, const std::string& window, int x, int y, std::size_t entries,
                            std::size_t index) {
    return WaitToSee([&] {
      if (!ClickAt(window, x, y)) return false;
      const std::string list = run.WaitForPopup();
      std::optional<WindowLook> shown;
      if (list.empty() || !WaitForLook(list, [&](const WindowLook& look) {
            shown = look;
            return !look.TextLines(3).empty();
          })) {
        return false;
      }
      const std::vector<int> lines = shown->TextLines(3);
      if (lines.size() != entries) {
        Keys({"Escape"});
        run.WaitForNoPopup();
        return false;
      }
      return ClickAt(list, shown->width() / 2, lines[index]) && run.WaitForNoPopup();
    });
  }

  // SIGTERM ends the program with exit code 0.
  void EndsWithZero() {
    const std::optional<int> status = program_->EndWith(SIGTERM);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0) << "\n"
                                    << ReadFileBytes(dir_.file("output.txt"));
    if (WIFEXITED(*status)) {
      EXPECT_EQ(WEXITSTATUS(*status), 0) << ReadFileBytes(dir_.file("output.txt"));
    }
  }

  // The options were saved and the report file says why the program ended.
  void EndedBySessionEnd() {
    EXPECT_NE(ReadFileBytes(UserFile("KELVIX.OPT")).find("[GRID_RESULT]"), std::string::npos);
    EXPECT_NE(ReadFileBytes(UserFile("KELVIX.LOG")).find(kEndLine), std::string::npos);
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

  TempDir dir_;
  EnvScope settingsStore_{"XDG_CONFIG_HOME", dir_.file("config")};
  int testsLock_ = -1;
  std::string ownLockFile_ = OwnLockFile();
  std::unique_ptr<ProgramRun> program_;
};

TEST_F(SessionEnd, WithAMessageBoxOpen) {
  ProgramRun& run = Start({"/ADMIN"});
  const std::string password = run.WaitForWindow("^Passwort Eingabe$");
  ASSERT_NE(password, "");
  const std::string typed = DefaultPassword();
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

TEST_F(SessionEnd, WhileTheSecondStartIsRefused) {
  // The first instance: this test holds the lock that the program sees.
  CSingleInstanceGuard first(kSingleInstanceName, ownLockFile_.empty() ? kSharedLockFolder : LockFolder().c_str());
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
  ASSERT_NE(run.WaitForWindow("^Unbenannt - KELVIX$"), "") << ReadFileBytes(dir_.file("output.txt"));
  EndsWithZero();
  EndedBySessionEnd();
}

}  // namespace
