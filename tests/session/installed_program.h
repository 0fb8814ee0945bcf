#pragma once
// The real program installed as a user sets it up for the stand-in CAN
// library, on the simulated module with a user directory of its own, and
// started as the desktop starts it: the ground of the tests that end it
// from outside.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/singleinstance.h"
#include "platform/ini.h"
#include "private_lock.h"
#include "program_run.h"
#include "support/env_scope.h"
#include "support/program_user_dir.h"
#include "support/temp_dir.h"
#include "window_look.h"

class InstalledProgramTest : public ::testing::Test {
 protected:
  static constexpr const char* kEndLine = "Programm Ende durch Sitzungsende";
  // The dots of a password field.
  static constexpr Rgb kBlack{0, 0, 0};

  void SetUp() override {
    // The tests type into the program's windows: runs on the same display
    // wait here for each other.
    testsLock_ = ::open(TestsLockFile().c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(testsLock_, 0);
    ASSERT_EQ(::flock(testsLock_, LOCK_EX), 0);

    // The program's single-instance lock is a file of this test, so that it
    // runs beside another instance on the machine. Where the system gives no
    // namespace for that, the tests wait for the machine's lock.
    std::filesystem::create_directories(LockFolder());
    ASSERT_TRUE(WriteFileBytes(OwnLockFile(), ""));
    if (!PrivateLockAvailable(OwnLockFile())) {
      ownLockFile_.clear();
      ASSERT_TRUE(WaitToSee([] { return !CSingleInstanceGuard(kSingleInstanceName).IsAnotherInstanceRunning(); }))
          << "another KELVIX runs on this machine, and this system gives no mount namespace of its own to the program";
    }

    // Four channels on the stand-in library, one user, an empty options
    // file; the settings store points at it.
    ASSERT_TRUE(PrepareProgramUserDir(UserDir(), 4, {"Demo"}, true));
    Install();
  }

  void TearDown() override {
    program_.reset();
    if (testsLock_ >= 0) ::close(testsLock_);
  }

  // The program, the library beside it and the shipped files, the settings
  // file naming the library in [CAN] Library. The settings file is the one
  // that ships: the copy beside the built program is the user's.
  void Install() {
    namespace fs = std::filesystem;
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

  // The folder of the lock that the program started by the test takes for
  // the machine's ("" where the program takes the machine's own).
  std::string LockFolder() const { return dir_.file("lock"); }
  std::string ProgramLockFolder() const { return ownLockFile_.empty() ? kSharedLockFolder : LockFolder(); }
  std::string OwnLockFile() const {
    return LockFolder() + "/" + CSingleInstanceGuard::LockFileName(kSingleInstanceName);
  }
  static std::string TestsLockFile() {
    std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    for (char& c : display) {
      if (c == '/' || c == ':') c = '_';
    }
    return "/tmp/kelvix-session-tests" + display + ".lock";
  }

  std::string UserDir() const { return dir_.file("user"); }
  std::string UserFile(const std::string& name) const { return UserDir() + "/" + name; }
  std::string Output() const { return ReadFileBytes(dir_.file("output.txt")); }

  // fileSizeLimit: the program's limit for the files it writes (ulimit -f),
  // in bytes; -1 none.
  ProgramRun& Start(const std::vector<std::string>& args = {}, long fileSizeLimit = -1) {
    std::vector<std::string> argv{dir_.file("bin/kelvix")};
    argv.insert(argv.end(), args.begin(), args.end());
    program_ = std::make_unique<ProgramRun>(WithProgramPreload(argv), dir_.file("config"), dir_.file("output.txt"),
                                            ownLockFile_, fileSizeLimit);
    return *program_;
  }

  // Started with "/ADMIN", the password as it ships typed in and the box
  // that confirms it closed: the main window, with administrator rights.
  std::string StartAsAdministrator() {
    ProgramRun& run = Start({"/ADMIN"});
    const std::string password = run.WaitForWindow("^Passwort Eingabe$");
    EXPECT_NE(password, "");
    const std::string typed = ShippedPassword();
    EXPECT_FALSE(typed.empty());
    if (password.empty() || typed.empty() || !TypeInto(password, typed)) return "";
    // One dot a character.
    EXPECT_TRUE(WaitForLook(password, [&](const WindowLook& look) {
      return look.ColumnRuns(kBlack) == static_cast<int>(typed.size());
    })) << "the password field did not take the password";
    EXPECT_TRUE(Keys({"Return"}));
    const std::string box = run.WaitForWindow("^KELVIX$");  // "Anmeldung erfolgreich! ..."
    EXPECT_NE(box, "");
    if (box.empty() || !KeysInto(box, {"Return"})) return "";
    EXPECT_TRUE(WaitToSee([&] { return !OnScreen(box); })) << "the box stays";
    return run.WaitForWindow("^Unbenannt - KELVIX$");
  }

  // SIGTERM ends the program with exit code 0.
  void EndsWithZero() {
    const std::optional<int> status = program_->EndWith(SIGTERM);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0) << "\n"
                                    << Output();
    if (WIFEXITED(*status)) {
      EXPECT_EQ(WEXITSTATUS(*status), 0) << Output();
    }
  }

  // The options were saved and the report file says why the program ended.
  void EndedBySessionEnd() {
    EXPECT_NE(ReadFileBytes(UserFile("KELVIX.OPT")).find("[GRID_RESULT]"), std::string::npos);
    EXPECT_NE(ReadFileBytes(UserFile("KELVIX.LOG")).find(kEndLine), std::string::npos);
  }

  static std::string ShippedPassword() {
    char password[64] = "";
    GetPrivateProfileStringA("Admin", "DefaultPassword", "", password, sizeof password, KELVIX_SHIPPED_SETTINGS);
    return password;
  }

  TempDir dir_;
  EnvScope settingsStore_{"XDG_CONFIG_HOME", dir_.file("config")};
  int testsLock_ = -1;
  std::string ownLockFile_ = OwnLockFile();
  std::unique_ptr<ProgramRun> program_;
};
