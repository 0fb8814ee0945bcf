#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "settings/proginifile.h"
#include "settings/user.h"
#include "support/child_process.h"
#include "support/file_size_limit.h"
#include "support/manual_clock.h"
#include "support/name_forms.h"
#include "support/permission_bits_hold.h"
#include "support/temp_dir.h"
#include "tools_source/logfile.h"

namespace {

struct ColDef {
  int id;
  const char* title;
  int width;
  BOOL readOnly;
};

// The four sets as the main view defines them at start.
void DefineSets(CProgIniFile& ini) {
  struct SetDef {
    CGridColInfo* set;
    const char* name;
    ColDef row;
    std::vector<ColDef> cols;
    std::vector<int> fixed;
  };
  const SetDef defs[] = {
      {&ini.m_colsUser, "GRID_USER", {1, "User", 80, TRUE},
       {{1, "Kurz-Name", 120, FALSE}, {2, "Lang-Name", 180, FALSE}, {3, "Verzeichnis", 250, FALSE},
        {4, "Daten Formatstring", 250, FALSE}},
       {1}},
      {&ini.m_colsResult, "GRID_RESULT", {1, "Kanal", 120, TRUE},
       {{2, "Ein/Aus", 100, TRUE}, {4, "Temperatur[\xB0" "C]", 200, TRUE}, {5, "Tmp-Min", 80, TRUE},
        {6, "Tmp-Max", 80, TRUE}, {7, "Tmp-Diff.", 80, TRUE}, {9, "User", 60, TRUE}, {10, "Messungen", 80, TRUE},
        {12, "Startzeit", 80, TRUE}, {13, "Datenfile Name", 120, TRUE}, {14, "Datenfile Verzeichnis", 150, TRUE},
        {11, "Kommentar", 80, TRUE}, {8, "Widerstand[Ohm]", 180, TRUE}},
       {2}},
      {&ini.m_colsSetup, "GRID_SETUP", {1, "Kanal", 120, TRUE},
       {{1, "Name", 100, FALSE}, {16, "Aktiv", 50, FALSE}, {17, "R0", 180, FALSE}},
       {1, 16}},
      {&ini.m_colsStart, "GRID_START", {1, "Kanal", 120, TRUE},
       {{3, "Status", 100, TRUE}, {15, "Aktion", 100, FALSE}, {11, "Kommentar", 150, FALSE}, {13, "File", 150, FALSE},
        {14, "Verzeichnis", 180, TRUE}},
       {3, 15}},
  };
  for (const SetDef& d : defs) {
    d.set->SetName(d.name);
    d.set->AddColumn(1, d.row.id, d.row.title, d.row.width, d.row.readOnly);
    for (const ColDef& c : d.cols) d.set->AddColumn(0, c.id, c.title, c.width, c.readOnly);
    for (int id : d.fixed) d.set->SetFixedById(id, TRUE);
  }
}

const char kDefinedFile[] =
    "[GRID_USER]\r\n"
    "Item-1=1, 120, 1, Kurz-Name\r\n"
    "Item-2=2, 180, 1, Lang-Name\r\n"
    "Item-3=3, 250, 1, Verzeichnis\r\n"
    "Item-4=4, 250, 1, Daten Formatstring\r\n"
    "Item-0=1, 80, 1, User\r\n"
    "\r\n"
    "[GRID_RESULT]\r\n"
    "Item-1=2, 100, 1, Ein/Aus\r\n"
    "Item-2=4, 200, 1, Temperatur[\xB0" "C]\r\n"
    "Item-3=5, 80, 1, Tmp-Min\r\n"
    "Item-4=6, 80, 1, Tmp-Max\r\n"
    "Item-5=7, 80, 1, Tmp-Diff.\r\n"
    "Item-6=9, 60, 1, User\r\n"
    "Item-7=10, 80, 1, Messungen\r\n"
    "Item-8=12, 80, 1, Startzeit\r\n"
    "Item-9=13, 120, 1, Datenfile Name\r\n"
    "Item-10=14, 150, 1, Datenfile Verzeichnis\r\n"
    "Item-11=11, 80, 1, Kommentar\r\n"
    "Item-12=8, 180, 1, Widerstand[Ohm]\r\n"
    "Item-0=1, 120, 1, Kanal\r\n"
    "\r\n"
    "[GRID_SETUP]\r\n"
    "Item-1=1, 100, 1, Name\r\n"
    "Item-2=16, 50, 1, Aktiv\r\n"
    "Item-3=17, 180, 1, R0\r\n"
    "Item-0=1, 120, 1, Kanal\r\n"
    "\r\n"
    "[GRID_START]\r\n"
    "Item-1=3, 100, 1, Status\r\n"
    "Item-2=15, 100, 1, Aktion\r\n"
    "Item-3=11, 150, 1, Kommentar\r\n"
    "Item-4=13, 150, 1, File\r\n"
    "Item-5=14, 180, 1, Verzeichnis\r\n"
    "Item-0=1, 120, 1, Kanal\r\n";

int FilesIn(const std::string& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(ProgIniFile, PathsFromTheUserDirectory) {
  CProgIniFile ini;
  EXPECT_STREQ(ini.GetUserPath(), "");
  EXPECT_EQ(ini.IsAdmin(), 0);
  ini.SetBaseName("KELVIX");
  ini.BuildFileNames();
  EXPECT_STREQ(ini.GetOptionsFile(), "");

  ini.SetUserPath("/data/kelvix");
  ini.BuildFileNames();
  EXPECT_STREQ(ini.GetReportFile(), "/data/kelvix/KELVIX.LOG");
  EXPECT_STREQ(ini.GetOptionsFile(), "/data/kelvix/KELVIX.OPT");
  EXPECT_STREQ(ini.GetConfigFile(), "/data/kelvix/KELVIX.STP");
  EXPECT_STREQ(ini.GetUserListFile(), "/data/kelvix/KELVIX.USR");

  // Without a user directory the paths built before stay; null changes nothing.
  ini.SetUserPath("");
  ini.SetConfigFile(nullptr);
  ini.SetBaseName(nullptr);
  ini.BuildFileNames();
  EXPECT_STREQ(ini.GetConfigFile(), "/data/kelvix/KELVIX.STP");
  EXPECT_STREQ(ini.GetBaseName(), "KELVIX");
  ini.SetConfigFile("/other/x.STP");
  EXPECT_STREQ(ini.GetConfigFile(), "/other/x.STP");

  // 259 characters stay whole, more are cut; so are the joined paths.
  const std::string exact = "/" + std::string(258, 'a');
  ini.SetUserPath(exact.c_str());
  EXPECT_EQ(ini.GetUserPath(), exact);
  ini.SetUserPath(("/" + std::string(300, 'b')).c_str());
  EXPECT_EQ(std::string(ini.GetUserPath()), "/" + std::string(258, 'b'));
  ini.SetUserPath(("/" + std::string(250, 'c')).c_str());
  ini.BuildFileNames();
  EXPECT_EQ(std::string(ini.GetOptionsFile()), "/" + std::string(250, 'c') + "/KELVIX.");

  ini.SetAdmin(5);
  EXPECT_EQ(ini.IsAdmin(), 1);
  ini.SetDefaults();
  EXPECT_EQ(ini.IsAdmin(), 0);
  EXPECT_EQ(std::string(ini.GetOptionsFile()), "/" + std::string(250, 'c') + "/KELVIX.");
}

// The right ends 30 minutes after the grant that gave it; a new grant counts
// anew, and a calendar jump changes nothing.
TEST(ProgIniFile, AdminRightEndsThirtyMinutesAfterTheGrant) {
  ManualClockScope clock(MakeUtc100ns(2022, 3, 5, 8, 0, 0));
  CProgIniFile ini;
  ini.SetAdmin(TRUE);
  platform::AdvanceClockMs(CProgIniFile::kAdminDurationMs - 1);
  EXPECT_EQ(ini.IsAdmin(), 1);
  platform::AdvanceClockMs(1);
  EXPECT_EQ(ini.IsAdmin(), 0);

  ini.SetAdmin(TRUE);
  platform::AdvanceClockMs(20 * 60 * 1000);
  platform::SetManualUtc(MakeUtc100ns(2022, 3, 5, 7, 0, 0));
  EXPECT_EQ(ini.IsAdmin(), 1);
  platform::AdvanceClockMs(10 * 60 * 1000);
  EXPECT_EQ(ini.IsAdmin(), 0);
  ini.SetAdmin(FALSE);
  EXPECT_EQ(ini.IsAdmin(), 0);
}

// A failed check leaves its cause as the log's collected text, where the
// start takes it for its message; a passed one leaves the text alone.
TEST(ProgIniFile, CheckFileLeavesTheCause) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.file("KELVIX.OPT"), ""));
  const std::string locked = dir.file("locked");
  ASSERT_TRUE(std::filesystem::create_directory(locked));
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  struct {
    const char* what;
    std::string path;
    bool null;
    int result;
    const char* cause;
  } const cases[] = {
      {"null", "", true, -1, "Pfad nicht gesetzt"},
      {"empty", "", false, -1, "Pfad nicht gesetzt"},
      {"missing", dir.file("none.OPT"), false, -1, "nicht gefunden"},
      {"missing folder", dir.file("gone/KELVIX.OPT"), false, -1, "nicht gefunden"},
      {"folder not searchable", locked + "/KELVIX.OPT", false, -1, "nicht lesbar (keine Berechtigung)"},
      {"file", dir.file("KELVIX.OPT"), false, 1, "vorher"},
      {"folder", dir.path(), false, 1, "vorher"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // As another user: root searches any folder.
    const std::string result = RunInChild(
        [&] {
          CProgIniFile ini;
          g_LogFile.ClearText();  // what an earlier test left collected
          g_LogFile.AppendText("vorher");
          const int rc = ini.CheckFile(c.null ? nullptr : c.path.c_str());
          return std::to_string(rc) + " " + g_LogFile.TakeText();
        },
        true);
    EXPECT_EQ(result, std::to_string(c.result) + " " + c.cause);
  }
  chmod(locked.c_str(), 0700);
}

// The defined sets are written byte for byte, over an older file of which
// nothing survives, and load back into a fresh definition.
TEST(ProgIniFile, SaveOptionsWritesTheFourSets) {
  TempDir dir;
  const std::string path = dir.file("KELVIX.OPT");
  ASSERT_TRUE(WriteFileBytes(path, "[GRID_USER]\r\nItem-9=9, 1, 1, Alt\r\n[FOREIGN]\r\nx=1\r\n"));

  CProgIniFile ini;
  DefineSets(ini);
  ASSERT_EQ(ini.SaveOptions(path.c_str()), 1);
  EXPECT_EQ(ReadFileBytes(path), kDefinedFile);
  EXPECT_EQ(FilesIn(dir.path()), 1);

  // Changed widths and visibility come back after a restart; fixed columns stay.
  ini.m_colsResult.SetVisibleById(5, FALSE);
  ini.m_colsResult.SetWidthById(4, 222);
  ini.m_colsResult.GetCol(0)->SetWidth(90);
  ini.m_colsSetup.SetVisibleById(16, FALSE);
  ASSERT_EQ(ini.SaveOptions(path.c_str()), 1);
  const std::string saved = ReadFileBytes(path);
  EXPECT_NE(saved.find("Item-2=4, 222, 1, Temperatur[\xB0" "C]\r\nItem-3=5, 80, 0, Tmp-Min\r\n"), std::string::npos);

  CProgIniFile next;
  DefineSets(next);
  CGridColInfo* sets[] = {&next.m_colsUser, &next.m_colsResult, &next.m_colsSetup, &next.m_colsStart};
  for (CGridColInfo* s : sets) ASSERT_EQ(s->LoadFromIni(path.c_str()), 0);
  // One read for all four sets gives the same.
  CProgIniFile once;
  DefineSets(once);
  ASSERT_EQ(once.LoadOptions(path.c_str()), 0);
  ASSERT_EQ(once.SaveOptions(dir.file("once.OPT").c_str()), 1);
  EXPECT_EQ(ReadFileBytes(dir.file("once.OPT")), saved);
  std::filesystem::remove(dir.file("once.OPT"));
  EXPECT_EQ(once.LoadOptions(dir.file("gone.OPT").c_str()), -2);
  EXPECT_EQ(once.LoadOptions(dir.path().c_str()), -4);
  EXPECT_EQ(next.m_colsResult.GetWidth(1), 222);
  EXPECT_EQ(next.m_colsResult.IsVisible(2), 0);
  EXPECT_EQ(next.m_colsResult.GetWidth(-1), 90);
  EXPECT_EQ(next.m_colsResult.GetIdAtPos(2), 6);
  EXPECT_EQ(next.m_colsSetup.IsVisible(1), 1);
  ASSERT_EQ(next.SaveOptions(path.c_str()), 1);
  EXPECT_EQ(ReadFileBytes(path), saved);
}

TEST(ProgIniFile, SaveThroughALinkKeepsTheLink) {
  TempDir dir;
  const std::string real = dir.file("real.OPT");
  const std::string link = dir.file("KELVIX.OPT");
  ASSERT_TRUE(WriteFileBytes(real, "[OLD]\r\nx=1\r\n"));
  std::filesystem::create_symlink(real, link);
  CProgIniFile ini;
  DefineSets(ini);
  ASSERT_EQ(ini.SaveOptions(link.c_str()), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(real), kDefinedFile);
  EXPECT_EQ(FilesIn(dir.path()), 2);
}

// Through a link to a file whose name has no form in memory: that file is
// replaced, and what a killed save of an earlier build left beside it goes.
TEST(ProgIniFile, SaveThroughALinkToANameWithoutAFormInMemory) {
  TempDir dir;
  const pid_t dead = EndedProcessId();
  ASSERT_GT(dead, 0);
  const std::string real = dir.file(kNameWithoutCp1252 + ".OPT");
  const std::string stale = real + "." + std::to_string(dead) + "-3.tmp";
  const std::string link = dir.file("KELVIX.OPT");
  ASSERT_TRUE(WriteFileBytes(real, "[OLD]\r\nx=1\r\n"));
  ASSERT_TRUE(WriteFileBytes(stale, "[GRID_USER]\r\nItem-1=1, 1"));
  std::filesystem::create_symlink(real, link);
  CProgIniFile ini;
  DefineSets(ini);
  ASSERT_EQ(ini.SaveOptions(link.c_str()), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(real), kDefinedFile);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_EQ(FilesIn(dir.path()), 2);
}

TEST(ProgIniFile, FailedSaveLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir.file("KELVIX.OPT");
  const std::string old = "[GRID_USER]\r\nItem-1=1, 77, 0, Kurz-Name\r\n";
  ASSERT_TRUE(WriteFileBytes(path, old));
  CProgIniFile ini;
  DefineSets(ini);

  {
    FileSizeLimit limit(200);  // the disk fills up part way through
    EXPECT_EQ(ini.SaveOptions(path.c_str()), -1);
  }
  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_EQ(FilesIn(dir.path()), 1);

  // A read-only file is not replaced, and neither is a folder.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  EXPECT_EQ(ini.SaveOptions(path.c_str()), -1);
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_EQ(ini.SaveOptions(dir.path().c_str()), -1);
  EXPECT_EQ(FilesIn(dir.path()), 1);

  // No path, or a folder that takes no file: -1 and nothing written.
  EXPECT_EQ(ini.SaveOptions(nullptr), -1);
  EXPECT_EQ(ini.SaveOptions(""), -1);
  EXPECT_EQ(ini.SaveOptions(dir.file("gone/KELVIX.OPT").c_str()), -1);
  EXPECT_EQ(FilesIn(dir.path()), 1);
  EXPECT_EQ(ReadFileBytes(path), old);
}

// What stands at the options path when the run loads it decides whether the
// end may write over it. A file that is there but cannot be read holds the
// user's sets, which this run never had: it keeps its bytes. A missing file
// is written; so is a file read with damaged lines, taking what parsed.
TEST(ProgIniFile, OptionsFileThatCouldNotBeReadIsKept) {
  const std::string userSets = "[GRID_RESULT]\r\nItem-2=4, 222, 1, Temperatur[\xB0" "C]\r\nItem-3=5, 80, 0, Tmp-Min\r\n";
  std::string withUserSets = kDefinedFile;
  withUserSets.replace(withUserSets.find("Item-2=4, 200, 1"), 16, "Item-2=4, 222, 1");
  const struct {
    const char* what;
    std::string bytes;  // empty: no file
    unsigned mode;
    int loaded;
    int saved;
    const char* failure;
    std::string after;
  } cases[] = {
      {"cannot be read", userSets, 0200, -4, CProgIniFile::kKeptUnread, "nicht lesbar (keine Berechtigung)", userSets},
      {"missing", "", 0, -2, 1, "", kDefinedFile},
      {"damaged lines", "[GRID_RESULT]\r\nItem-1=2\r\nItem-2=4, 222, 1, Temperatur[\xB0" "C]\r\n\xFF\xFE\x01\r\nItem-",
       0600, 0, 1, "", withUserSets},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.file("KELVIX.OPT");
    if (!c.bytes.empty()) {
      ASSERT_TRUE(WriteFileBytes(path, c.bytes));
      ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    }
    {
      PermissionBitsHold hold;  // as the user who runs the program
      ASSERT_TRUE(hold.InForce());
      CProgIniFile ini;
      DefineSets(ini);
      EXPECT_EQ(ini.LoadOptions(path.c_str()), c.loaded);
      EXPECT_EQ(ini.SaveOptions(path.c_str()), c.saved);
      EXPECT_EQ(ini.GetSaveFailureText(), c.failure);
    }
    EXPECT_EQ(ReadFileBytes(path), c.after);
    EXPECT_EQ(FilesIn(dir.path()), 1);
  }
}

// Only the file that could not be read is kept, and only while it is there
// and unread: the sets go to another path, to its place once it is gone, and
// over it once a load has read it.
TEST(ProgIniFile, KeptFileIsOnlyTheOneThatCouldNotBeRead) {
  const std::string userSets = "[GRID_RESULT]\r\nItem-2=4, 222, 1, Temperatur[\xB0" "C]\r\n";
  TempDir dir;
  const std::string path = dir.file("KELVIX.OPT");
  const std::string other = dir.file("OTHER.OPT");
  PermissionBitsHold hold;
  ASSERT_TRUE(hold.InForce());
  auto unreadable = [&] { return WriteFileBytes(path, userSets) && chmod(path.c_str(), 0200) == 0; };
  CProgIniFile ini;
  DefineSets(ini);

  ASSERT_TRUE(unreadable());
  ASSERT_EQ(ini.LoadOptions(path.c_str()), -4);
  EXPECT_EQ(ini.SaveOptions(other.c_str()), 1);
  EXPECT_EQ(ini.SaveOptions(path.c_str()), CProgIniFile::kKeptUnread);
  // Readable by now, but still unread: its sets would be lost all the same.
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(ini.SaveOptions(path.c_str()), CProgIniFile::kKeptUnread);
  EXPECT_EQ(ReadFileBytes(path), userSets);
  ASSERT_EQ(ini.LoadOptions(path.c_str()), 0);
  EXPECT_EQ(ini.SaveOptions(path.c_str()), 1);
  const std::string saved = ReadFileBytes(path);
  EXPECT_NE(saved.find("Item-2=4, 222, 1,"), std::string::npos);

  ASSERT_TRUE(unreadable());
  ASSERT_EQ(ini.LoadOptions(path.c_str()), -4);
  ASSERT_TRUE(std::filesystem::remove(path));
  EXPECT_EQ(ini.SaveOptions(path.c_str()), 1);
  EXPECT_EQ(ReadFileBytes(path), saved);
}

// A failed save says why, in German, for the message at the program's end;
// a folder that takes no file as another user (root writes anywhere).
TEST(ProgIniFile, FailedSaveSaysWhy) {
  TempDir dir;
  const std::string readOnly = dir.file("nur-lesen.OPT");
  ASSERT_TRUE(WriteFileBytes(readOnly, ""));
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  const std::string closed = dir.folder("zu", 0555);
  const std::string open = dir.folder("offen", 0777);
  struct {
    const char* what;
    std::string path;
    const char* why;
  } const cases[] = {
      {"saved", open + "/KELVIX.OPT", ""},
      {"no path", "", "Pfad nicht gesetzt"},
      {"folder", dir.path(), "ist ein Ordner"},
      {"read-only file", readOnly, "ist schreibgesch\xFCtzt"},
      {"missing folder", dir.file("fehlt/KELVIX.OPT"), "Anlegen fehlgeschlagen: Datei oder Verzeichnis nicht gefunden"},
      {"folder without rights", closed + "/KELVIX.OPT", "Anlegen fehlgeschlagen: Keine Berechtigung"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string why = RunInChild(
        [&] {
          CProgIniFile ini;
          DefineSets(ini);
          ini.SaveOptions(nullptr);  // a failure before is forgotten
          ini.SaveOptions(c.path.c_str());
          return "<" + ini.GetSaveFailureText() + ">";
        },
        true);
    EXPECT_EQ(why, std::string("<") + c.why + ">");
  }
}

// Column sets that reach every corner of the writer.
void DefineOddSets(CProgIniFile& ini) {
  ini.m_colsUser.SetName("GRID_USER");
  ini.m_colsUser.AddColumn(1, 1, "Ecke", 33, TRUE);
  ini.m_colsUser.AddColumn(0, 1, "Kurz ", 120, FALSE);     // trailing blank
  ini.m_colsUser.AddColumn(0, 2, "\"Lang\"", 180, FALSE);  // quoted
  ini.m_colsUser.AddColumn(0, 3, "[Sek]", 250, FALSE);     // reads like a section
  ini.m_colsUser.AddColumn(0, 4, ";x=y", 250, FALSE);      // comment mark, equals sign
  ini.m_colsUser.AddColumn(0, 5, "\xC4\xD6\xDC\xE4\xF6\xFC\xDF\xB0 Grad", 0, FALSE);
  ini.m_colsUser.AddColumn(0, 6, "", 70, FALSE);
  ini.m_colsUser.AddColumn(0, 7, "Einunddreissig Zeichen!!!!!!!!!xyz", 70, FALSE);
  ini.m_colsUser.SetVisibleById(3, FALSE);
  ini.m_colsUser.SetWidthById(2, 9999);
  // The same section in other letters and blanks: its keys are updated in place.
  ini.m_colsResult.SetName(" grid_user ");
  ini.m_colsResult.AddColumn(0, 11, "Zweit", 40, TRUE);
  ini.m_colsResult.AddColumn(0, 12, "Dritt", 41, TRUE);
  // No name: no section.
  ini.m_colsSetup.AddColumn(0, 1, "Namenlos", 50, TRUE);
  // Only the row heading.
  ini.m_colsStart.SetName("GRID_START");
  ini.m_colsStart.GetCol(0)->SetWidth(77);
  ini.m_colsStart.GetCol(0)->SetVisible(FALSE);
}

// What the sets written key by key into a file of their own gave, byte for byte.
const char kOddFile[] =
    "[GRID_USER]\r\n"
    "Item-1=11, 40, 1, Zweit\r\n"
    "Item-2=12, 41, 1, Dritt\r\n"
    "Item-3=3, 250, 0, [Sek]\r\n"
    "Item-4=4, 250, 1, ;x=y\r\n"
    "Item-5=5, 50, 1, \xC4\xD6\xDC\xE4\xF6\xFC\xDF\xB0 Grad\r\n"
    "Item-6=6, 70, 1, \r\n"
    "Item-7=7, 70, 1, Einunddreissig Zeichen!!!!!!!!!\r\n"
    "Item-0=0, 50, 0, \r\n"
    "\r\n"
    "[GRID_START]\r\n"
    "Item-0=0, 77, 0, \r\n";

TEST(ProgIniFile, SaveOptionsGivesTheBytesOfKeyByKeyWrites) {
  TempDir dir;
  const std::string path = dir.file("KELVIX.OPT");
  ASSERT_TRUE(WriteFileBytes(path, "[GRID_START]\r\nItem-5=1, 1, 1, Alt\r\n[FOREIGN]\r\nx=1\r\n"));
  CProgIniFile ini;
  DefineOddSets(ini);
  ASSERT_EQ(ini.SaveOptions(path.c_str()), 1);
  EXPECT_EQ(ReadFileBytes(path), kOddFile);

  // A title that would break its line fails the save; the old file stays.
  ini.m_colsStart.GetCol(0)->SetTitle("a\nb");
  EXPECT_EQ(ini.SaveOptions(path.c_str()), -1);
  EXPECT_EQ(ReadFileBytes(path), kOddFile);
  EXPECT_EQ(FilesIn(dir.path()), 1);
}

// The folder's changes during one save: files made and files renamed into place.
struct FolderChanges {
  int created = 0;
  int renamedInto = 0;
};

FolderChanges ChangesDuring(const std::string& dir, const std::function<void()>& action) {
  FolderChanges changes;
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0 || inotify_add_watch(fd, dir.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
    ADD_FAILURE() << "inotify";
    return changes;
  }
  action();
  alignas(inotify_event) char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
    for (char* p = buf; p < buf + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      changes.created += (e->mask & IN_CREATE) != 0;
      changes.renamedInto += (e->mask & IN_MOVED_TO) != 0;
      p += sizeof(inotify_event) + e->len;
    }
  }
  close(fd);
  return changes;
}

// The whole file is made once and put in place once, not once per key.
TEST(ProgIniFile, SaveOptionsWritesTheFileOnce) {
  TempDir dir;
  const std::string path = dir.file("KELVIX.OPT");
  CProgIniFile ini;
  DefineSets(ini);
  for (int run = 0; run < 2; ++run) {  // a new file, then over the old one
    SCOPED_TRACE(run);
    const FolderChanges changes = ChangesDuring(dir.path(), [&] { ASSERT_EQ(ini.SaveOptions(path.c_str()), 1); });
    EXPECT_EQ(changes.created, 1);
    EXPECT_EQ(changes.renamedInto, 1);
    EXPECT_EQ(ReadFileBytes(path), kDefinedFile);
    EXPECT_EQ(FilesIn(dir.path()), 1);
  }
}

// What saves killed before their rename left beside the file, in this
// build's form and in the form of the earlier key-by-key writer, is removed by
// the next save; files of a writer that still runs and other files stay.
TEST(ProgIniFile, SaveOptionsRemovesWhatAKilledSaveLeft) {
  TempDir dir;
  const std::string path = dir.file("KELVIX.OPT");
  const pid_t child = EndedProcessId();
  ASSERT_GT(child, 0);
  const std::string dead = std::to_string(child);
  const std::vector<std::string> stale = {
      path + ".~" + dead + "-7",
      path + "." + dead + "-3.tmp",
      path + "." + dead + "-3.tmp.~" + dead + "-12",
  };
  const std::vector<std::string> kept = {
      path + ".~1-0",  // pid 1 runs
      path + ".1-0.tmp",
      path + ".bak",
      path + "." + dead + "-x.tmp",
      path + "." + dead + "-3.tmp.old",
      dir.file("OTHER.OPT." + dead + "-3.tmp"),
  };
  for (const auto* list : {&stale, &kept}) {
    for (const std::string& f : *list) ASSERT_TRUE(WriteFileBytes(f, "[GRID_USER]\r\nItem-1=1, 1"));
  }
  CProgIniFile ini;
  DefineSets(ini);
  ASSERT_EQ(ini.SaveOptions(path.c_str()), 1);
  for (const std::string& f : stale) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  for (const std::string& f : kept) EXPECT_TRUE(std::filesystem::exists(f)) << f;
  EXPECT_EQ(FilesIn(dir.path()), 1 + static_cast<int>(kept.size()));
  EXPECT_EQ(ReadFileBytes(path), kDefinedFile);
}

// A user directory with umlauts: the options file and the user list are
// written, found and read by their names in memory and named in UTF-8 on
// disk; an options file that is a link into that folder stays a link.
TEST(ProgIniFile, UserDirectoryWithUmlauts) {
  TempDir dir;
  const NameForms& folder = UmlautNames()[0];
  const std::string userPath = dir.file(folder.memory);
  ASSERT_TRUE(std::filesystem::create_directory(dir.file(folder.disk)));
  CProgIniFile ini;
  DefineSets(ini);
  ini.SetUserPath(userPath.c_str());
  ini.SetBaseName("KELVIX");
  ini.BuildFileNames();
  EXPECT_EQ(ini.CheckFile(ini.GetOptionsFile()), -1);
  ASSERT_EQ(ini.SaveOptions(ini.GetOptionsFile()), 1);
  EXPECT_EQ(ini.CheckFile(ini.GetOptionsFile()), 1);
  EXPECT_EQ(ini.LoadOptions(ini.GetOptionsFile()), 0);
  EXPECT_EQ(ReadFileBytes(dir.file(folder.disk + "/KELVIX.OPT")), kDefinedFile);

  CUserList users;
  ASSERT_GE(users.AddUser(folder.memory.c_str(), nullptr), 0);
  users.GetUser(1)->SetDataDir(userPath.c_str());
  ASSERT_EQ(users.Save(ini.GetUserListFile()), 0);
  CUserList loaded;
  ASSERT_EQ(loaded.Load(ini.GetUserListFile()), 0);
  EXPECT_STREQ(loaded.GetUser(1)->GetDataDir(), userPath.c_str());
  const std::vector<std::string> files = {"KELVIX.OPT", "KELVIX.USR"};
  EXPECT_EQ(NamesOnDisk(dir.file(folder.disk)), files);

  const std::string link = dir.file("link.opt");
  std::filesystem::create_symlink(dir.file(folder.disk + "/KELVIX.OPT"), link);
  ASSERT_EQ(ini.SaveOptions(link.c_str()), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(NamesOnDisk(dir.file(folder.disk)), files);
  EXPECT_EQ(ReadFileBytes(link), kDefinedFile);
}

}  // namespace
