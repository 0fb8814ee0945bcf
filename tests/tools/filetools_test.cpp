/*
 * Tests the path and file helpers from filetools: building, splitting and re-extending paths,
 * existence and size checks with wildcards, numbered unique file names, and starting a text viewer
 * or another command. Failures are checked through the report lines g_LogFile writes, which
 * LogCapture sends to a temporary file and which Lines and CountLines split at CR LF. ViewerTest
 * installs a shell script as viewer that records its argument count and each argument, so a test
 * sees exactly what the viewer received. ViewerTest resets the viewer in its destructor, and the
 * test that sets KELVIX_TEXT_VIEWER unsets it again.
 */
#include "tools_source/filetools.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/manual_clock.h"
#include "support/name_forms.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "tools_source/logfile.h"

namespace {

// Points g_LogFile at a temporary report file while it lives.
class LogCapture {
 public:
  // Naming the file here, before any test code runs, makes every report during this object's life
  // land in the temporary file.
  LogCapture() : path_(dir_.file("report.log")) { g_LogFile.SetFileName(path_.c_str()); }
  // Clearing the name keeps reports made after this object is gone out of its file.
  ~LogCapture() { g_LogFile.SetFileName(""); }
  std::string Content() const { return ReadFileBytes(path_); }

 private:
  // dir_ must stay declared before path_: members are built in declaration order, and path_'s
  // initializer calls dir_.file.
  TempDir dir_;
  std::string path_;
};

// Returns the zero-based line at index without its CR LF; an index past the last line, or a last
// line without CR LF, gives "". Example: "a\r\nb\r\n" with index 1 finds the first break at 1, so
// start is 3; the next break is at 4, so the result is "b".
std::string Lines(const std::string& content, size_t index) {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) {
    start = content.find("\r\n", start);
    if (start == std::string::npos) return "";
    start += 2;
  }
  const size_t end = content.find("\r\n", start);
  return end == std::string::npos ? "" : content.substr(start, end - start);
}

// Counts CR LF pairs, resuming two past each hit, so a last line without CR LF is not counted:
// "a\r\nb" gives 1.
size_t CountLines(const std::string& content) {
  size_t n = 0;
  for (size_t pos = content.find("\r\n"); pos != std::string::npos; pos = content.find("\r\n", pos + 2)) ++n;
  return n;
}

// Expected: a trailing slash on dir is not doubled, an empty name still gets ".LOG", an empty ext
// adds no dot, and an empty or null dir, or a null name or ext, leaves out as it was.
TEST(BuildPath, JoinsAndCuts) {
  struct Case {
    const char* dir;
    const char* name;
    const char* ext;
    const char* expected;
  };
  const Case cases[] = {
      {"/home/u/data", "KELVIX", "LOG", "/home/u/data/KELVIX.LOG"},
      {"/home/u/data/", "KELVIX", "LOG", "/home/u/data/KELVIX.LOG"},
      {"/home/u/data", "", "LOG", "/home/u/data/.LOG"},
      {"/home/u/data", "x.dat", "", "/home/u/data/x.dat"},
      {"", "KELVIX", "LOG", "unchanged"},
      {nullptr, "KELVIX", "LOG", "unchanged"},
      {"/d", nullptr, "LOG", "unchanged"},
      {"/d", "n", nullptr, "unchanged"},
  };
  for (const Case& c : cases) {
    // Pre-filling with "unchanged" lets the rejected cases be recognised by the buffer staying as
    // it was.
    char out[MAX_PATH] = "unchanged";
    BuildPath(c.dir, c.name, c.ext, out, sizeof(out));
    EXPECT_STREQ(out, c.expected) << (c.dir ? c.dir : "(null)");
  }

  // The directory alone fills the buffer, so the result is its first MAX_PATH - 1 characters plus
  // the terminator. The eight spare '#' bytes show any write beyond the size passed.
  const std::string longDir = "/" + std::string(290, 'd');
  char out[MAX_PATH + 8];
  std::memset(out, '#', sizeof(out));
  BuildPath(longDir.c_str(), "name", "LOG", out, MAX_PATH);
  EXPECT_EQ(std::string(out), longDir.substr(0, MAX_PATH - 1));
  EXPECT_EQ(out[MAX_PATH], '#');  // nothing written past the size
}

// The split is at the last '/': the folder keeps its slash, and the name keeps its extension. A
// dot in the folder part does not count. Either output may be null and the other is still filled.
TEST(SplitPath, FolderAndNameWithoutTrailingDot) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
  };
  const Case cases[] = {
      {"/data/x.dat", "/data/", "x.dat"},
      {"/data/x", "/data/", "x"},  // no dot is added: "x." would name another file
      {"/data.v2/x", "/data.v2/", "x"},
      {"x.tar.gz", "", "x.tar.gz"},
      {"/data/", "/data/", ""},
      {"rel/.hidden", "rel/", ".hidden"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    char dir[MAX_PATH] = "?";
    char name[MAX_PATH] = "?";
    SplitPath(c.path, dir, name);
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
  }
  char name[MAX_PATH] = "?";
  SplitPath("/data/x.dat", nullptr, name);
  EXPECT_STREQ(name, "x.dat");
  char dir[MAX_PATH] = "?";
  SplitPath("/data/x.dat", dir, nullptr);
  EXPECT_STREQ(dir, "/data/");
}

// SplitProgPath fills the global parts: no drive, folder with slash, name, and extension with its
// dot. MakeProgPath builds on the folder stored here, so it must be called after the split.
TEST(ProgPath, SplitMakeAndChangeExt) {
  SplitProgPath("/opt/kelvix/bin/KELVIX.HLP");
  EXPECT_STREQ(g_szDrive, "");
  EXPECT_STREQ(g_szDir, "/opt/kelvix/bin/");
  EXPECT_STREQ(g_szFname, "KELVIX");
  EXPECT_STREQ(g_szExt, ".HLP");
  EXPECT_EQ(g_strProgDir, "/opt/kelvix/bin/");

  struct Case {
    const char* fname;
    const char* ext;
    const char* expected;
  };
  // A dot is added only when ext lacks one, an empty ext adds none, and a null name leaves out
  // unchanged.
  for (const Case& c : {Case{"KELVIX", "PDF", "/opt/kelvix/bin/KELVIX.PDF"},
                        Case{"KELVIX", ".pdf", "/opt/kelvix/bin/KELVIX.pdf"},
                        Case{"KELVIX", "", "/opt/kelvix/bin/KELVIX"}, Case{nullptr, "PDF", "unchanged"}}) {
    char out[MAX_PATH] = "unchanged";
    MakeProgPath(c.fname, c.ext, out);
    EXPECT_STREQ(out, c.expected);
  }

  char out[MAX_PATH] = "";
  // Only a dot in the file name part is replaced: "/d.e/x" has none in its name, so ".txt" is
  // appended.
  EXPECT_EQ(ChangeExt("/d/x.log", "txt", out), 0);
  EXPECT_STREQ(out, "/d/x.txt");
  EXPECT_EQ(ChangeExt("/d.e/x", ".txt", out), 0);
  EXPECT_STREQ(out, "/d.e/x.txt");
  LogCapture log;
  EXPECT_EQ(ChangeExt(nullptr, "txt", out), -1);
  EXPECT_EQ(Lines(log.Content(), 0).rfind("ChangeExt fehlgeschlagen (-1) - Datei: filetools (Zeile ", 0), 0u);
}

// AddBackslash appends '/' only to a non-empty string that does not already end in one.
// AddBackslashBuf also needs room for the slash and the terminator: "/abc" fits the slash in 6
// bytes but not in 5. A null buffer is accepted.
TEST(AddBackslash, AppendsOnlyWhenMissingAndRoomy) {
  std::string s = "/a";
  AddBackslash(s);
  EXPECT_EQ(s, "/a/");
  AddBackslash(s);
  EXPECT_EQ(s, "/a/");
  std::string empty;
  AddBackslash(empty);
  EXPECT_EQ(empty, "");

  char buf[5] = "/abc";
  AddBackslashBuf(buf, 5);  // needs 6 bytes
  EXPECT_STREQ(buf, "/abc");
  char roomy[6] = "/abc";
  AddBackslashBuf(roomy, 6);
  EXPECT_STREQ(roomy, "/abc/");
  AddBackslashBuf(nullptr, 6);
}

// Each test gets a fresh folder holding data.log (5 bytes) and sub/inner.txt (empty). P prefixes
// that folder's path.
class FileTest : public ::testing::Test {
 protected:
  FileTest() {
    EXPECT_TRUE(WriteFileBytes(dir_.file("data.log"), "12345"));
    std::filesystem::create_directory(dir_.file("sub"));
    EXPECT_TRUE(WriteFileBytes(dir_.file("sub/inner.txt"), ""));
  }
  std::string P(const std::string& rest) const { return dir_.path() + rest; }

  TempDir dir_;
};

TEST_F(FileTest, FileExistsFilesFoldersAndWildcards) {
  ASSERT_TRUE(WriteFileBytes(dir_.file("Ofen1"), ""));
  ASSERT_TRUE(WriteFileBytes(dir_.file("Ofen*"), ""));
  struct Case {
    std::string path;
    BOOL expected;
    BOOL literal;  // PathExists: "*" and "?" name only themselves
  };
  const Case cases[] = {
      {P("/data.log"), 1, 1},      {P("/sub"), 1, 1},         {P("/sub/"), 0, 0},        {P("/missing"), 0, 0},
      {"/", 0, 0},                 {"", 0, 0},                {P("/*.log"), 1, 0},       {P("/*.xyz"), 0, 0},
      {P("/d?ta.log"), 1, 0},      {P("/d?ta"), 0, 0},        {P("/su?"), 1, 0},         {P("/sub/*"), 1, 0},
      {P("/missing/*.log"), 0, 0}, {P("/*/inner.txt"), 0, 0}, {P("/data.log/x"), 0, 0},  {P("/Ofen?"), 1, 0},
      {P("/Ofen*"), 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.path.c_str()), c.expected) << c.path;
    EXPECT_EQ(PathExists(c.path.c_str()), c.literal) << c.path;
  }
  EXPECT_EQ(FileExists(nullptr), 0);
  EXPECT_EQ(PathExists(nullptr), 0);
}

// The size is found through wildcards too. A missing file gives 0xFFFFFFFF and a folder gives 0.
// By handle, success returns 0 with the size; a bad descriptor returns -2 and stores errno (EBADF)
// in the out value.
TEST_F(FileTest, FileSizes) {
  EXPECT_EQ(GetFileSizeByName(P("/data.log").c_str()), 5u);
  EXPECT_EQ(GetFileSizeByName(P("/*.log").c_str()), 5u);
  EXPECT_EQ(GetFileSizeByName(P("/missing").c_str()), 0xFFFFFFFFu);
  EXPECT_EQ(GetFileSizeByName(P("/sub").c_str()), 0u);

  const int fd = open(P("/data.log").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  DWORD size = 0;
  EXPECT_EQ(GetFileSizeByHandle(fd, &size), 0);
  EXPECT_EQ(size, 5u);
  close(fd);
  EXPECT_EQ(GetFileSizeByHandle(-1, &size), -2);
  EXPECT_EQ(size, static_cast<DWORD>(EBADF));
}

// 08:07:41 UTC is 09:07 in Berlin, so the name carries local date and time as "220305_0907". Mode
// 0 tries the plain name, then "_1", "_2" and so on, up to the count given. When all are taken it
// returns -1, clears out and logs the last name tried. Mode 1 uses the date only, and mode 2 takes
// the full name given. Mode 3 with "/other" returns 0 and leaves out as the call before set it.
TEST_F(FileTest, MakeUniqueFileNameTriesNumberedNames) {
  ManualClockScope clock(MakeUtc100ns(2022, 3, 5, 8, 7, 41), "Europe/Berlin");
  LogCapture log;
  const std::string dir = dir_.path() + "/";
  const std::string base = dir + "M_220305_0907";
  std::string out;

  EXPECT_EQ(MakeUniqueFileName(0, out, dir, "M", "dat", "", 1), 0);
  EXPECT_EQ(out, base + ".dat");

  ASSERT_TRUE(WriteFileBytes(base + ".dat", ""));
  EXPECT_EQ(MakeUniqueFileName(0, out, dir, "M", "dat", "", 1), -1);  // only the plain name is tried
  EXPECT_EQ(out, "");
  EXPECT_EQ(Lines(log.Content(), 0)
                .rfind("Kein freier Dateiname: <" + base + ".dat> existiert bereits (1 Namen versucht) (-1) - Datei: "
                       "filetools (Zeile ",
                       0),
            0u)
      << log.Content();

  ASSERT_TRUE(WriteFileBytes(base + "_1.dat", ""));
  // With three tries, the plain name and "_1" are taken, so "_2" is the first free one.
  EXPECT_EQ(MakeUniqueFileName(0, out, dir, "M", "dat", "", 3), 0);
  EXPECT_EQ(out, base + "_2.dat");
  ASSERT_TRUE(WriteFileBytes(base + "_2.dat", ""));
  EXPECT_EQ(MakeUniqueFileName(0, out, dir, "M", "dat", "", 3), -1);
  EXPECT_EQ(out, "");

  EXPECT_EQ(MakeUniqueFileName(1, out, dir, "M", "dat", "", 3), 0);
  EXPECT_EQ(out, dir + "M_220305.dat");
  EXPECT_EQ(MakeUniqueFileName(2, out, dir, "M", "dat", "/full/name.dat", 3), 0);
  EXPECT_EQ(out, "/full/name.dat");
  EXPECT_EQ(MakeUniqueFileName(3, out, dir, "M", "dat", "/other", 3), 0);
  EXPECT_EQ(out, "/full/name.dat");
}

// A stand-in viewer that records its arguments and does nothing else.
class ViewerTest : public ::testing::Test {
 protected:
  // The script prints the argument count and then each argument in brackets. It writes to a .tmp
  // file renamed to record_, so a reader never sees a half-written record. chmod makes it
  // executable.
  ViewerTest() : record_(dir_.file("argv.txt")) {
    const std::string script = dir_.file("viewer.sh");
    EXPECT_TRUE(WriteFileBytes(script,
                               "#!/bin/sh\n"
                               "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '" +
                                   record_ + ".tmp' && mv '" + record_ + ".tmp' '" + record_ + "'\n"));
    chmod(script.c_str(), 0755);
    SetTextViewer(script.c_str());
  }
  // Resetting lets later tests fall back to the environment variable or the default viewer.
  ~ViewerTest() override { SetTextViewer(nullptr); }

  // The viewer runs on its own; wait until it has written its record (it
  // appears whole, by a rename).
  std::string WaitForRecord() {
    // The record is removed after reading, so a second wait in the same test sees only the next
    // run's record.
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(record_); })) << "the viewer never ran";
    std::string record = ReadFileBytes(record_);
    std::filesystem::remove(record_);
    return record;
  }

  TempDir dir_;
  std::string record_;
  LogCapture log_;
};

TEST_F(ViewerTest, PathWithShellCharactersIsOneArgument) {
  // The name holds ';', "$(...)", backticks and '&'. The viewer must get it as exactly one
  // argument, and neither INJECTED file may appear in the working directory, which shows no shell
  // read the name.
  const std::string file = dir_.file("Report 1; $(touch INJECTED) `touch INJECTED2` & x.log");
  ASSERT_TRUE(WriteFileBytes(file, "x"));
  EXPECT_EQ(OpenInNotepad(file.c_str()), 0);
  EXPECT_EQ(WaitForRecord(), "1\n[" + file + "]\n");

  // A relative name that starts with "-" is not taken for an option.
  EXPECT_EQ(OpenInNotepad("-n.log"), 0);
  // The relative name reaches the viewer prefixed with "./".
  EXPECT_EQ(WaitForRecord(), "1\n[./-n.log]\n");

  EXPECT_FALSE(std::filesystem::exists("INJECTED"));
  EXPECT_FALSE(std::filesystem::exists("INJECTED2"));
  // A viewer that starts writes no report line.
  EXPECT_EQ(log_.Content(), "");
}

// The viewer is handed the report file's name as the disk holds it.
TEST_F(ViewerTest, PathGoesInItsFormOnDisk) {
  // The file exists only under its disk form, yet is opened by its in-memory form. The viewer must
  // get the disk form.
  const NameForms& name = UmlautNames()[0];
  ASSERT_TRUE(WriteFileBytes(dir_.file(name.disk + ".log"), "x"));
  EXPECT_EQ(OpenInNotepad(dir_.file(name.memory + ".log").c_str()), 0);
  EXPECT_EQ(WaitForRecord(), "1\n[" + dir_.file(name.disk + ".log") + "]\n");
}

// A missing program gives code 2, and a path through a regular file ("noexec/viewer") gives 3. A
// file without execute rights gives 5. Each writes two lines: the start text with the call, then
// the -2 failure report. Only the second raises the error count.
TEST_F(ViewerTest, FailedStartIsAFailure) {
  ASSERT_TRUE(WriteFileBytes(dir_.file("noexec"), "#!/bin/sh\n"));
  struct Case {
    std::string viewer;
    const char* text;
  };
  const Case cases[] = {
      {"/nonexistent/kelvix-viewer", "Fehler (2) bei WinExec, File not found! Call: "},
      {dir_.file("noexec/viewer"), "Fehler (3) bei WinExec, Path not found! Call: "},
      {dir_.file("noexec"), "Fehler (5) bei WinExec! Call: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewer);
    // A capture per case keeps each file to that case's two lines.
    LogCapture log;
    SetTextViewer(c.viewer.c_str());
    const DWORD errors = g_LogFile.GetErrorCount();
    EXPECT_EQ(OpenInNotepad("/tmp/a b.log"), -2);
    const std::string content = log.Content();
    ASSERT_EQ(CountLines(content), 2u) << content;
    EXPECT_EQ(Lines(content, 0).rfind(c.text + c.viewer + " /tmp/a b.log ", 0), 0u) << content;
    EXPECT_EQ(Lines(content, 1).rfind("Datei </tmp/a b.log> nicht angezeigt: Anzeigeprogramm <" + c.viewer +
                                          "> nicht gestartet (-2) - Datei: filetools (Zeile ",
                                      0),
              0u)
        << content;
    EXPECT_EQ(g_LogFile.GetErrorCount(), errors + 1);  // the start text is informational
  }
}

// An empty or null path returns -1 with one report each. The viewer comes from SetTextViewer if
// set, else from KELVIX_TEXT_VIEWER, else "xdg-open".
TEST_F(ViewerTest, EmptyPathAndViewerChoice) {
  EXPECT_EQ(OpenInNotepad(""), -1);
  EXPECT_EQ(OpenInNotepad(nullptr), -1);
  const std::string content = log_.Content();
  EXPECT_EQ(CountLines(content), 2u);
  EXPECT_EQ(Lines(content, 0).rfind("Keine Datei zum Anzeigen angegeben (-1) - Datei: filetools (Zeile ", 0), 0u)
      << content;

  SetTextViewer(nullptr);
  unsetenv("KELVIX_TEXT_VIEWER");
  EXPECT_EQ(GetTextViewer(), "xdg-open");
  setenv("KELVIX_TEXT_VIEWER", "/usr/bin/mousepad", 1);
  EXPECT_EQ(GetTextViewer(), "/usr/bin/mousepad");
  SetTextViewer("/opt/viewer");
  EXPECT_EQ(GetTextViewer(), "/opt/viewer");
  // Unsetting keeps the variable from reaching later tests in the same process.
  unsetenv("KELVIX_TEXT_VIEWER");
}

// A started program gives 0 whatever its arguments, and a missing program or an empty command
// gives 2. The first logged line shows the call with its arguments joined by spaces, and the log
// holds two lines in all.
TEST(ExecCommand, StartedIsZeroMissingIsTwo) {
  LogCapture log;
  EXPECT_EQ(ExecCommand(std::string("true --ignored")), 0u);
  EXPECT_EQ(ExecCommand(std::vector<std::string>{"kelvix-no-such-program", "a b"}), 2u);
  EXPECT_EQ(ExecCommand(std::string("")), 2u);
  const std::string content = log.Content();
  EXPECT_EQ(Lines(content, 0).rfind("Fehler (2) bei WinExec, File not found! Call: kelvix-no-such-program a b ", 0),
            0u)
      << content;
  EXPECT_EQ(CountLines(content), 2u);
}

}  // namespace
