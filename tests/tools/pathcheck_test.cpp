/*
 * Checks the folder helpers of pathcheck against fixed tables and a scratch directory.
 * IsFolderNameValid judges a single level's name, and CheckFolder applies it to every level of an
 * absolute path. With TRUE as its second argument CheckFolder only validates; with FALSE it also
 * creates each missing level. ConfirmFolder builds on CheckFolder: it asks in a message box before
 * creating anything and shows a box for each refusal, and ScriptedMessageBoxes answers and records
 * those boxes. FolderWriteProblem gives the system's reason a folder takes no file, and
 * AppendFolder joins a level onto a path held in a fixed buffer.
 */
#include "tools_source/pathcheck.h"

#include <gtest/gtest.h>


#include <cstring>
#include <string>

#include "support/child_process.h"
#include "support/scripted_msgbox.h"
#include "support/temp_dir.h"

namespace {

using namespace pathcheck;

// Names are refused when empty, when they begin or end with a blank, tab or dot, or when they hold
// one of the characters in the last rows; inner blanks and dots and non-ASCII letters pass.
TEST(FolderName, ForbiddenCharactersAndEdges) {
  struct Case {
    const char* name;
    BOOL valid;
  };
  const Case cases[] = {
      {"Daten", TRUE},    {"a b", TRUE},     {"x.y", TRUE},      {"Größe", TRUE},
      {"", FALSE},        {" a", FALSE},     {"a ", FALSE},      {"\ta", FALSE},
      {"a\t", FALSE},     {".a", FALSE},     {"a.", FALSE},      {"..", FALSE},
      {"a\"b", FALSE},    {"a*b", FALSE},    {"a/b", FALSE},     {"a:b", FALSE},
      {"a<b", FALSE},     {"a>b", FALSE},    {"a?b", FALSE},     {"a\\b", FALSE},
      {"a|b", FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(IsFolderNameValid(c.name), c.valid) << "[" << c.name << "]";
  EXPECT_EQ(IsFolderNameValid(nullptr), FALSE);
}

TEST(CheckFolder, FormOfThePath) {
  struct Case {
    const char* path;
    int result;
  };
  const Case cases[] = {
      {"/", kFolderOk},
      {"/home", kFolderOk},
      {"/home/user/Daten 2024", kFolderOk},
      {"", kFolderInvalid},
      {"home/user", kFolderInvalid},     // not absolute
      {"C:\\Daten", kFolderInvalid},
      {"/home/", kFolderInvalid},        // "/" after the last level
      {"/home/user/", kFolderInvalid},
      {"//home", kFolderInvalid},        // empty level
      {"/home//user", kFolderInvalid},
      {"/home/ user", kFolderInvalid},
      {"/home/user.", kFolderInvalid},
      {"/home/../etc", kFolderInvalid},
      {"/home/a?b", kFolderInvalid},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckFolder(c.path, TRUE), c.result) << c.path;
  EXPECT_EQ(CheckFolder(nullptr, TRUE), kFolderInvalid);
  // A longer path than a path may hold would have to be cut: refused.
  EXPECT_EQ(CheckFolder(("/" + std::string(258, 'a')).c_str(), TRUE), kFolderOk);
  EXPECT_EQ(CheckFolder(("/" + std::string(259, 'a')).c_str(), TRUE), kFolderInvalid);
}

TEST(CheckFolder, CreatesEveryMissingLevel) {
  TempDir tmp;
  const std::string path = tmp.file("eins/zwei/drei");
  EXPECT_EQ(CheckFolder(path.c_str(), TRUE), kFolderOk);
  EXPECT_FALSE(FolderExists(tmp.file("eins").c_str()));  // validating creates nothing
  EXPECT_EQ(CheckFolder(path.c_str(), FALSE), kFolderOk);
  EXPECT_TRUE(FolderExists(path.c_str()));
  EXPECT_EQ(CheckFolder(path.c_str(), FALSE), kFolderOk);  // existing levels are fine

  // An invalid path creates no level at all.
  EXPECT_EQ(CheckFolder(tmp.file("neu/x?").c_str(), FALSE), kFolderInvalid);
  // The whole path is checked before any level is made, so the valid level "neu" ahead of "x?" is
  // not created.
  EXPECT_FALSE(FolderExists(tmp.file("neu").c_str()));

  // A file in the way: the levels before it stay, the result says so.
  ASSERT_TRUE(WriteFileBytes(tmp.file("datei"), "x"));
  EXPECT_FALSE(FolderExists(tmp.file("datei").c_str()));
  // FolderExists is false for the plain file "datei", so the level below it cannot be made. The
  // result is then kFolderNotCreated rather than kFolderInvalid.
  EXPECT_EQ(CheckFolder(tmp.file("datei/unten").c_str(), FALSE), kFolderNotCreated);
}

TEST(ConfirmFolder, AsksBeforeCreatingAndTellsRefusals) {
  TempDir tmp;
  const std::string path = tmp.file("a/b/c");
  {
    // Answered with IDNO, ConfirmFolder asks once, reports kFolderDeclined and creates no level.
    ScriptedMessageBoxes boxes({IDNO});
    EXPECT_EQ(ConfirmFolder(path.c_str()), kFolderDeclined);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text,
              "The folder:\n\n" + path + "\n\ndoes not exist. Do you want the folder to be created?");
    EXPECT_EQ(boxes.last().type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_FALSE(FolderExists(tmp.file("a").c_str()));
  }
  {
    ScriptedMessageBoxes boxes({IDYES});
    EXPECT_EQ(ConfirmFolder(path.c_str()), kFolderOk);
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(FolderExists(path.c_str()));
  }
  {
    // No answers are scripted here; the zero count shows that an existing folder and the root
    // raise no question.
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(ConfirmFolder(path.c_str()), kFolderOk);  // exists now: no question
    EXPECT_EQ(ConfirmFolder("/"), kFolderOk);
    EXPECT_EQ(boxes.count(), 0u);

    // The trailing "/" makes the path invalid, which is told in an OK box instead of a question.
    const std::string bad = tmp.file("a/");
    EXPECT_EQ(ConfirmFolder(bad.c_str()), kFolderInvalid);
    EXPECT_EQ(boxes.last().text, "The folder:\n\n" + bad + "\n\nis invalid. Please reenter.");
    EXPECT_EQ(boxes.last().type, MB_OK | MB_ICONEXCLAMATION);
  }
  {
    ASSERT_TRUE(WriteFileBytes(tmp.file("datei"), "x"));
    const std::string blocked = tmp.file("datei/unten");
    ScriptedMessageBoxes boxes({IDYES});
    EXPECT_EQ(ConfirmFolder(blocked.c_str()), kFolderNotCreated);
    // One box asks the question and, after IDYES, a second box reports that creation failed.
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.last().text, "The folder:\n\n" + blocked + "\n\ncan not be created. Please double check.");
  }
}

// The test makes a file and leaves none behind; the reason of a refusal is
// the system's, in German. As another user, since root writes anywhere.
TEST(FolderWriteProblem, TellsWhyAFolderTakesNoFile) {
  TempDir dir;
  const std::string open = dir.folder("offen", 0777);
  const std::string closed = dir.folder("zu", 0555);
  ASSERT_TRUE(WriteFileBytes(dir.file("datei"), "x"));
  struct {
    std::string folder;
    const char* problem;
  } const cases[] = {
      {open, ""},
      {closed, "Keine Berechtigung"},
      {dir.file("fehlt"), "Datei oder Verzeichnis nicht gefunden"},
      {dir.file("datei"), "Ein Teil des Pfades ist kein Verzeichnis"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    // The angle brackets keep an empty result, as for the open folder, visible in the comparison.
    EXPECT_EQ(RunInChild([&] { return "<" + FolderWriteProblem(c.folder.c_str()) + ">"; }, true),
              std::string("<") + c.problem + ">");
  }
  EXPECT_EQ(FolderWriteProblem(dir.path().c_str()), "");
  // The directory holds only what the test created, and the open folder stays empty.
  EXPECT_EQ(NamesOnDisk(dir.path()), (std::vector<std::string>{"datei", "offen", "zu"}));
  EXPECT_TRUE(NamesOnDisk(open).empty());
}

TEST(AppendFolder, JoinsAfterRootAndFolder) {
  // AppendFolder returns 0 on success and 1 on refusal. It joins the level with one separator,
  // whether the path is the root or a folder.
  char buf[MAX_PATH] = "/";
  EXPECT_EQ(AppendFolder(buf, "home"), 0);
  EXPECT_STREQ(buf, "/home");
  EXPECT_EQ(AppendFolder(buf, "user"), 0);
  EXPECT_STREQ(buf, "/home/user");
  EXPECT_EQ(AppendFolder(buf, nullptr), 0);
  EXPECT_STREQ(buf, "/home/user");
  char empty[MAX_PATH] = "";
  // An empty buffer holds no path to join onto and is refused, as is a null buffer.
  EXPECT_EQ(AppendFolder(empty, "x"), 1);
  EXPECT_EQ(AppendFolder(nullptr, "x"), 1);
  char small[8] = "/ab";
  EXPECT_EQ(AppendFolder(small, "cde", sizeof small), 0);  // "/ab/cde" and its terminator just fit
  // "/ab/cde/f" would need 10 bytes of the 8 available; it is refused and the buffer keeps its
  // text.
  EXPECT_EQ(AppendFolder(small, "f", sizeof small), 1);
  EXPECT_STREQ(small, "/ab/cde");
}

}  // namespace
