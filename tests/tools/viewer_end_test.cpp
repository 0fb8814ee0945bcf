// A viewer that starts is not waited for; its end is taken later, without a
// wait, and told when it failed. Only the viewers' own processes are reaped.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "tools_source/filetools.h"
#include "tools_source/logfile.h"

extern char** environ;

namespace {

class ViewerEndTest : public ::testing::Test {
 protected:
  ViewerEndTest() { g_LogFile.SetFileName(log_.c_str()); }
  ~ViewerEndTest() override {
    g_LogFile.SetFileName("");
    SetTextViewer(nullptr);
  }

  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = dir_.file(name);
    EXPECT_TRUE(WriteFileBytes(path, "#!/bin/sh\n" + body));
    chmod(path.c_str(), 0755);
    return path;
  }

  // Collects until the viewer of each file has ended; ends of other files
  // (a test before, in the same process) are left out.
  std::map<std::string, ViewerEnd> EndsOf(const std::vector<std::string>& files) {
    std::map<std::string, ViewerEnd> ends;
    EXPECT_TRUE(WaitUntil([&] {
      for (const ViewerEnd& end : CollectViewerEnds()) {
        if (std::find(files.begin(), files.end(), end.file) != files.end()) ends[end.file] = end;
      }
      return ends.size() == files.size();
    }));
    return ends;
  }

  // Whether the process has been waited for: no zombie of it is left.
  static bool Reaped(pid_t pid) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD; }

  TempDir dir_;
  std::string log_ = dir_.file("KELVIX.LOG");
};

TEST_F(ViewerEndTest, FailedEndsAreReportedAndEveryViewerIsReaped) {
  struct Case {
    std::string viewer;
    int exitStatus;
    int signal;
    const char* told;  // in the report line; nullptr: none
  };
  const Case cases[] = {
      {"/bin/true", 0, 0, nullptr},
      {"/bin/false", 1, 0, "mit Exit-Status 1 beendet"},
      {Script("exit3.sh", "exit 3\n"), 3, 0, "mit Exit-Status 3 beendet"},
      {Script("killed.sh", "kill -KILL $$\n"), 0, SIGKILL, "durch Signal 9 beendet"},
  };
  std::vector<std::string> files;
  for (const Case& c : cases) {
    files.push_back(dir_.file("report " + std::to_string(files.size()) + ".log"));
    SetTextViewer(c.viewer.c_str());
    ASSERT_EQ(OpenInNotepad(files.back().c_str()), 0) << c.viewer;
  }
  const DWORD errors = g_LogFile.GetErrorCount();
  const std::map<std::string, ViewerEnd> ends = EndsOf(files);

  const std::string content = ReadFileBytes(log_);
  size_t told = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.viewer);
    ASSERT_EQ(ends.count(files[i]), 1u);
    const ViewerEnd& end = ends.at(files[i]);
    EXPECT_EQ(end.viewer, c.viewer);
    EXPECT_EQ(end.exitStatus, c.exitStatus);
    EXPECT_EQ(end.signal, c.signal);
    EXPECT_EQ(end.Failed(), c.told != nullptr);
    EXPECT_TRUE(Reaped(end.pid));
    const std::string line = "Datei <" + files[i] + "> nicht angezeigt: Anzeigeprogramm <" + c.viewer + "> ";
    if (c.told == nullptr) {
      EXPECT_EQ(content.find(line), std::string::npos) << content;
      continue;
    }
    ++told;
    EXPECT_EQ(ViewerEndText(end), c.told);
    EXPECT_NE(content.find(line + c.told + " (-3) - Datei: filetools (Zeile "), std::string::npos) << content;
  }
  size_t lines = 0;
  for (size_t pos = content.find("\r\n"); pos != std::string::npos; pos = content.find("\r\n", pos + 2)) ++lines;
  EXPECT_EQ(lines, told) << content;
  EXPECT_EQ(g_LogFile.GetErrorCount(), errors + told);
}

// A viewer that stays open holds nothing up; killed, its end is told.
TEST_F(ViewerEndTest, RunningViewerIsNotWaitedFor) {
  const std::string viewer =
      Script("stays.sh", "echo $$ > \"$1.pid.tmp\" && mv \"$1.pid.tmp\" \"$1.pid\" && exec sleep 3600\n");
  const std::string file = dir_.file("shown.log");
  SetTextViewer(viewer.c_str());
  ASSERT_EQ(OpenInNotepad(file.c_str()), 0);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(file + ".pid"); }));
  const pid_t pid = std::stoi(ReadFileBytes(file + ".pid"));

  auto collecting = std::async(std::launch::async, [] { return CollectViewerEnds(); });
  const bool returned = collecting.wait_for(kHangBound) == std::future_status::ready;
  if (!returned) kill(pid, SIGKILL);  // lets the call that waits for it return
  ASSERT_TRUE(returned) << "the collection waited for a running viewer";
  for (const ViewerEnd& end : collecting.get()) EXPECT_NE(end.file, file);
  EXPECT_GE(PendingViewerCount(), 1u);
  EXPECT_EQ(ReadFileBytes(log_), "");

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const std::map<std::string, ViewerEnd> ends = EndsOf({file});
  ASSERT_EQ(ends.count(file), 1u);
  EXPECT_EQ(ends.at(file).pid, pid);
  EXPECT_EQ(ends.at(file).signal, SIGTERM);
  EXPECT_TRUE(ends.at(file).Failed());
  EXPECT_TRUE(Reaped(pid));
  EXPECT_NE(ReadFileBytes(log_).find("Anzeigeprogramm <" + viewer + "> durch Signal 15 beendet (-3)"),
            std::string::npos);
}

// A child that another part of the program started is left to it, with its status.
TEST_F(ViewerEndTest, OtherChildrenAreLeftToTheirOwner) {
  pid_t other = 0;
  char* args[] = {const_cast<char*>("/bin/false"), nullptr};
  ASSERT_EQ(posix_spawn(&other, args[0], nullptr, nullptr, args, environ), 0);
  const std::string stat = "/proc/" + std::to_string(other) + "/stat";
  ASSERT_TRUE(WaitUntil([&] {
    const std::string fields = ReadFileBytes(stat);
    const size_t name = fields.rfind(')');
    return name != std::string::npos && fields.compare(name, 3, ") Z") == 0;
  }));

  const std::string file = dir_.file("shown.log");
  SetTextViewer("/bin/false");
  ASSERT_EQ(OpenInNotepad(file.c_str()), 0);
  EndsOf({file});

  int status = 0;
  ASSERT_EQ(waitpid(other, &status, WNOHANG), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

}  // namespace
