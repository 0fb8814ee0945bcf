/*
 * Tests the user list and its user items: field length limits, reading users from an INI-style
 * file, where the administrator password comes from, saving that rewrites only user sections, and
 * the codes and texts that failures give. A fixture gives each test its own temporary directory
 * with one user file path and byte-exact read and write helpers. Logged errors are counted by
 * sampling g_LogFile before a call and subtracting afterwards. Many tests run one body over a
 * table of cases and label each case with SCOPED_TRACE or a streamed name. The last tests compare
 * Save with a reference made from key-by-key profile writes, and check that a save replaces the
 * file in one step.
 */
#include "settings/user.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "support/child_process.h"
#include "support/file_size_limit.h"
#include "support/scripted_msgbox.h"
#include "support/temp_dir.h"
#include "tools_source/logfile.h"

namespace {

// 300 characters is longer than every field limit checked below (49, 259 and 39), so each setter
// has to cut it.
const std::string kLong(300, 'x');

// Each test gets a fresh TempDir, so files written by one test never reach another.
class UserListTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.file("kelvix.USR"); }
  void WriteUserFile(const std::string& bytes) const { ASSERT_TRUE(WriteFileBytes(Path(), bytes)); }
  std::string ReadUserFile() const { return ReadFileBytes(Path()); }
  // The log's error count is a running total over all tests, so only the difference from a value
  // taken just before a call shows what that call logged.
  DWORD ErrorsSince(DWORD before) const { return g_LogFile.GetErrorCount() - before; }

  // Walks positions 1 to GetCount inclusive, the 1-based numbering that GetShortNameAt and GetUser
  // use.
  static std::vector<std::string> ShortNames(const CUserList& list) {
    std::vector<std::string> names;
    for (int i = 1; i <= list.GetCount(); ++i) names.emplace_back(list.GetShortNameAt(i));
    return names;
  }

  TempDir dir_;
};

// A new user gets the data directory given, never the file-system root.
TEST(UserItem, NewUserStartsInTheGivenDirectory) {
  CUserList list;
  // AddNewUser and AddUser return the 0-based position of the new user, while GetUser is 1-based,
  // so the return 0 here matches GetUser(1).
  ASSERT_EQ(list.AddNewUser("/daten/kelvix"), 0);
  ASSERT_EQ(list.AddNewUser(), 1);
  ASSERT_EQ(list.AddUser("Anna", nullptr), 2);
  EXPECT_STREQ(list.GetUser(1)->GetDataDir(), "/daten/kelvix");
  EXPECT_STREQ(list.GetUser(2)->GetDataDir(), "");
  EXPECT_STREQ(list.GetUser(3)->GetDataDir(), "");
}

TEST(UserItem, NewItemAndFieldLimits) {
  // The 26-letter name is cut to its first 19 characters; the index is kept as given.
  CUserItem item("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 4);
  EXPECT_STREQ(item.GetShortName(), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_STREQ(item.GetDataDir(), "");  // no user directory chosen
  EXPECT_STREQ(item.GetFullName(), "");
  EXPECT_EQ(item.GetIndex(), 4);

  item.SetFullName(kLong.c_str());
  item.SetDataDir(kLong.c_str());
  item.SetDataName(kLong.c_str());
  // After cutting, the full name holds 49 characters, the data directory 259 and the data name 39.
  EXPECT_EQ(std::string(item.GetFullName()).size(), 49u);
  EXPECT_EQ(std::string(item.GetDataDir()).size(), 259u);
  EXPECT_EQ(std::string(item.GetDataName()).size(), 39u);

  // A field set from itself stays whole.
  item.SetFullName(item.GetFullName());
  // Source and destination are the same buffer here, so the setter must copy without losing text.
  item.SetShortName(item.GetShortName());
  EXPECT_EQ(std::string(item.GetFullName()).size(), 49u);
  EXPECT_STREQ(item.GetShortName(), "ABCDEFGHIJKLMNOPQRS");

  // A null argument leaves each field as it was instead of clearing it, which is why the lengths
  // still read 259 and 39.
  item.SetDataDir(nullptr);
  item.SetDataName(nullptr);
  item.SetShortName(nullptr);
  EXPECT_EQ(std::string(item.GetDataDir()).size(), 259u);
  EXPECT_EQ(std::string(item.GetDataName()).size(), 39u);
  EXPECT_STREQ(item.GetShortName(), "ABCDEFGHIJKLMNOPQRS");

  // Any nonzero mark reads back as 1.
  item.SetDeleteMark(7);
  EXPECT_EQ(item.GetDeleteMark(), 1);
  CUserItem copy(item);
  EXPECT_STREQ(copy.GetDataDir(), item.GetDataDir());
  EXPECT_EQ(copy.GetDeleteMark(), 1);
  // Self-assignment through a const reference must keep the item unchanged, index 4 included.
  const CUserItem& same = copy;
  copy = same;
  EXPECT_EQ(copy.GetIndex(), 4);

  // Equal texts give equal check values whatever was stored in the field before.
  CUserItem a("Neu"), b("Neu");
  b.SetFullName("Ein langer Name");
  b.SetFullName("");
  // Both sums start from the same seed; AddToChecksum updates the value through the pointer.
  WORD crcA = 0xFFFF, crcB = 0xFFFF;
  a.AddToChecksum(&crcA);
  b.AddToChecksum(&crcB);
  EXPECT_EQ(crcA, crcB);
}

TEST_F(UserListTest, LoadReadsUsersUntilTheFirstGapAndSkipsRepeatedNames) {
  // Sections run ADMIN, USER-1 to USER-3, a lower-case user-4 with blanks around its value, then a
  // gap at 5, so USER-6 is never read; USER-3 repeats the short name of USER-1.
  WriteUserFile(
      "[ADMIN]\r\nPassword=Geheim\r\n\r\n"
      "[USER-1]\r\nShortName=M\xFCller\r\nFullName=Hans M\xFCller\r\nDataDir=/daten/m\xFCller\r\n"
      "DataName=&CH_&Y4\r\n\r\n"
      "[USER-2]\r\nShortName=Anna\r\n\r\n"
      "[USER-3]\r\nShortName=M\xFCller\r\nFullName=Doppelt\r\n\r\n"
      "[user-4]\r\nshortname = Otto \r\n\r\n"
      "[USER-6]\r\nShortName=HinterDerL\xFC" "cke\r\n");
  CUserList list;
  // Set before the load only to show that loading drops it.
  list.SetActiveUser("Anna");
  const DWORD before = g_LogFile.GetErrorCount();
  ASSERT_EQ(list.Load(Path().c_str()), 0);
  EXPECT_EQ(ErrorsSince(before), 1u);  // the repeated name
  // USER-3 is left out as a repeat and USER-6 lies past the gap; the lower-case section and key of
  // user-4 are accepted and the blanks around its name are trimmed.
  EXPECT_EQ(ShortNames(list), (std::vector<std::string>{"M\xFCller", "Anna", "Otto"}));
  EXPECT_STREQ(list.GetAdminPassword(), "Geheim");

  const CUserItem* first = list.GetUser(1);
  EXPECT_STREQ(first->GetFullName(), "Hans M\xFCller");
  EXPECT_STREQ(first->GetDataDir(), "/daten/m\xFCller");
  EXPECT_STREQ(first->GetDataName(), "&CH_&Y4");
  // Missing keys read as empty fields, not as the defaults of a new user.
  EXPECT_STREQ(list.GetUser(2)->GetFullName(), "");
  EXPECT_STREQ(list.GetUser(2)->GetDataDir(), "");
  // The third kept user came from section user-4 yet has index 2: indices are positions in the
  // list, not section numbers.
  EXPECT_EQ(list.GetUser(3)->GetIndex(), 2);

  EXPECT_STREQ(list.GetActiveUserName(), "--");  // every load clears the active user
  // A freshly loaded list counts as unmodified; changing a field through the pointer from GetUser
  // marks the list modified.
  EXPECT_FALSE(list.IsModified());
  list.GetUser(2)->SetFullName("Anna Schmidt");
  EXPECT_TRUE(list.IsModified());
}

// A missing ADMIN section or a missing Password key falls back to the default; with no default the
// result is empty; a Password key that is there but empty wins over the default; a 21-digit
// password is cut to 18 characters.
TEST_F(UserListTest, PasswordSources) {
  const struct {
    const char* file;
    const char* defaultPassword;
    const char* expected;
  } cases[] = {
      {"[USER-1]\r\nShortName=A\r\n", "Qelum", "Qelum"},
      {"[ADMIN]\r\nOther=1\r\n[USER-1]\r\nShortName=A\r\n", "Qelum", "Qelum"},
      {"[USER-1]\r\nShortName=A\r\n", nullptr, ""},
      {"[ADMIN]\r\nPassword=\r\n[USER-1]\r\nShortName=A\r\n", "Qelum", ""},
      {"[ADMIN]\r\nPassword=123456789012345678901\r\n[USER-1]\r\nShortName=A\r\n", "Qelum", "123456789012345678"},
  };
  for (const auto& c : cases) {
    WriteUserFile(c.file);
    CUserList list;
    // A null default means SetDefaultPassword is never called for that case.
    if (c.defaultPassword != nullptr) list.SetDefaultPassword(c.defaultPassword);
    EXPECT_EQ(list.Load(Path().c_str()), 0) << c.file;
    EXPECT_STREQ(list.GetAdminPassword(), c.expected) << c.file;
  }
}

// Until a user list file is read, the default password lets the
// administrator in, as a file without a password does; a file that is there
// but cannot be read lets nobody in.
TEST_F(UserListTest, PasswordWhileNoFileIsRead) {
  // kNone never calls Load; each other source reaches Load in a different way.
  enum Source { kNone, kEmptyName, kMissing, kUnreadable, kWithoutKey, kWithKey };
  const struct {
    const char* name;
    Source source;
    int loaded;
    const char* expected;
  } cases[] = {
      {"never loaded", kNone, 0, "Qelum"},
      {"no file name", kEmptyName, -1, "Qelum"},
      {"no file", kMissing, -2, "Qelum"},
      {"file without password key", kWithoutKey, 0, "Qelum"},
      {"file with password key", kWithKey, 0, "Geheim"},
      {"file that cannot be read", kUnreadable, -4, ""},
  };
  // A directory with a user-file name exists but cannot be read as a file, which Load reports as
  // -4.
  const std::string folder = dir_.file("ordner.USR");
  std::filesystem::create_directory(folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CUserList list;
    list.SetDefaultPassword("Qelum");
    int loaded = 0;
    switch (c.source) {
      case kNone:
        break;
      case kEmptyName:
        loaded = list.Load("");
        break;
      case kMissing:
        loaded = list.Load(dir_.file("fehlt.USR").c_str());
        break;
      case kUnreadable:
        loaded = list.Load(folder.c_str());
        break;
      case kWithoutKey:
        WriteUserFile("[USER-1]\r\nShortName=A\r\n");
        loaded = list.Load(Path().c_str());
        break;
      case kWithKey:
        WriteUserFile("[ADMIN]\r\nPassword=Geheim\r\n[USER-1]\r\nShortName=A\r\n");
        loaded = list.Load(Path().c_str());
        break;
    }
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_STREQ(list.GetAdminPassword(), c.expected);
    // HasReadFile is true only after a Load that returned 0.
    EXPECT_EQ(list.HasReadFile(), c.loaded == 0 && c.source != kNone);
  }

  // A file read later than an unreadable one counts; a missing one after it does not bring the default back.
  CUserList list;
  list.SetDefaultPassword("Qelum");
  // The unreadable file empties the password and the later missing one (-2) leaves it empty; only
  // a readable file without the key brings the default back.
  EXPECT_EQ(list.Load(folder.c_str()), -4);
  EXPECT_EQ(list.Load(dir_.file("fehlt.USR").c_str()), -2);
  EXPECT_STREQ(list.GetAdminPassword(), "");
  WriteUserFile("[USER-1]\r\nShortName=A\r\n");
  EXPECT_EQ(list.Load(Path().c_str()), 0);
  EXPECT_STREQ(list.GetAdminPassword(), "Qelum");
}

TEST_F(UserListTest, LoadFailuresCollectTheirTextAndKeepTheList) {
  CUserList list;
  list.SetDefaultPassword("Qelum");
  WriteUserFile("[ADMIN]\r\nPassword=Alt\r\n[USER-1]\r\nShortName=Alt\r\n");
  ASSERT_EQ(list.Load(Path().c_str()), 0);
  // Set after a good load so that the failing loads below can be shown to keep it.
  list.SetActiveUser("Alt");

  const std::string missing = dir_.file("fehlt.USR");
  // A null or empty name gives -1; Take hands back the collected text and empties it, which is why
  // a bare Take before the missing-file case discards the empty-name message.
  EXPECT_EQ(list.Load(nullptr), -1);
  EXPECT_EQ(list.Take(), "Filename ung\xFCltig (ID=123)\n");
  EXPECT_EQ(list.Load(""), -1);
  list.Take();
  EXPECT_EQ(list.Load(missing.c_str()), -2);
  EXPECT_EQ(list.Take(), "File " + missing + " nicht gefunden (ID=123)\n");
  // After the -1 and -2 failures, the users, password and active user from the earlier load are
  // all still there.
  EXPECT_EQ(ShortNames(list), std::vector<std::string>{"Alt"});
  EXPECT_STREQ(list.GetAdminPassword(), "Alt");
  EXPECT_STREQ(list.GetActiveUserName(), "Alt");

  // USER-1 has no ShortName, so reading stops there and USER-2 is never reached; unlike the
  // earlier failures, -3 empties the list yet still takes the new password.
  WriteUserFile("[ADMIN]\r\nPassword=Neu\r\n[USER-1]\r\nFullName=Ohne Kurzname\r\n[USER-2]\r\nShortName=B\r\n");
  EXPECT_EQ(list.Load(Path().c_str()), -3);
  EXPECT_EQ(list.Take(), "Keine User Eintr\xE4ge vorhanden (ID=123)\n");
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_STREQ(list.GetAdminPassword(), "Neu");
}

TEST_F(UserListTest, SaveRewritesUserSectionsAndLeavesEverythingElse) {
  // The file holds a comment line, ADMIN, three users with an extra key in USER-1, a foreign
  // section, a lower-case user-5 and a USER-05 with a leading zero.
  WriteUserFile(
      "; Benutzer\r\n[ADMIN]\r\nPassword=Qelum\r\n\r\n"
      "[USER-1]\r\nShortName=Alt1\r\nExtra=bleibt\r\n\r\n"
      "[USER-2]\r\nShortName=Alt2\r\n\r\n"
      "[USER-3]\r\nShortName=Alt3\r\n\r\n"
      "[Other]\r\nKey = value \r\n\r\n"
      "[user-5]\r\nShortName=x\r\n"
      "[USER-05]\r\nShortName=y\r\n");
  CUserList list;
  ASSERT_EQ(list.Load(Path().c_str()), 0);
  ASSERT_EQ(list.GetCount(), 3);
  // SetDeleteMark counts from 0, unlike GetUser, so positions 1 and 2 mark Alt2 and Alt3 and Alt1
  // is the user left at GetUser(1).
  list.SetDeleteMark(1, 1);
  list.SetDeleteMark(2, 1);
  list.DeleteMarked();
  CUserItem* user = list.GetUser(1);
  user->SetFullName("Hans M\xFCller");
  user->SetDataDir("/daten/h");
  user->SetDataName("&CH");

  ASSERT_EQ(list.Save(Path().c_str()), 0);
  // USER-1 keeps its Extra key, with the new keys added after it; USER-2, USER-3 and user-5 go as
  // stale; USER-05 stays because a leading zero makes it no user section; [Other] keeps its
  // spacing.
  EXPECT_EQ(ReadUserFile(),
            "; Benutzer\r\n[ADMIN]\r\nPassword=Qelum\r\n\r\n"
            "[USER-1]\r\nShortName=Alt1\r\nExtra=bleibt\r\n"
            "FullName=Hans M\xFCller\r\nDataDir=/daten/h\r\nDataName=&CH\r\n\r\n"
            "[Other]\r\nKey = value \r\n\r\n"
            "[USER-05]\r\nShortName=y\r\n");
  EXPECT_FALSE(list.IsModified());

  // Deleted users stay deleted at the next start.
  CUserList again;
  ASSERT_EQ(again.Load(Path().c_str()), 0);
  EXPECT_EQ(ShortNames(again), std::vector<std::string>{"Alt1"});

  // An empty list removes every user section and nothing else.
  list.RemoveAll();
  ASSERT_EQ(list.Save(Path().c_str()), 0);
  EXPECT_EQ(ReadUserFile(),
            "; Benutzer\r\n[ADMIN]\r\nPassword=Qelum\r\n\r\n"
            "[Other]\r\nKey = value \r\n\r\n"
            "[USER-05]\r\nShortName=y\r\n");
}

TEST_F(UserListTest, RoundTripKeepsTextsAtTheirLimits) {
  // The short name fills the 19-character limit with bytes above 0x7F.
  const std::string shortName = "\xC4\xD6\xDC\xE4\xF6\xFC\xDF" "abcdefghijkl";  // 19 characters
  // The leading blank must survive even though the reader trims blanks around values.
  const std::string fullName = std::string(" Gro\xDF") + std::string(44, 'n');  // 49, leading blank
  const std::string dataDir = "/" + std::string(258, 'd');
  // The leading quote must survive even though the reader strips quotes.
  const std::string dataName = "\"&CH_&NO" + std::string(30, 'f');  // 39, leading quote
  CUserList list;
  ASSERT_EQ(list.AddUser(shortName.c_str(), fullName.c_str()), 0);
  list.GetUser(1)->SetDataDir(dataDir.c_str());
  list.GetUser(1)->SetDataName(dataName.c_str());
  // The CR LF pair in this full name checks how line breaks are written.
  ASSERT_EQ(list.AddUser("Zwei", "Zweiter\r\nBenutzer"), 1);
  // The reader strips single quotes as well as double ones.
  ASSERT_EQ(list.AddUser("Drei", "'Chef'"), 2);
  // A form feed stays in the data name through the round trip.
  list.GetUser(3)->SetDataName("&CH\f");
  ASSERT_EQ(list.Save(Path().c_str()), 0);
  // This list never read a password from a file, and its save writes no Password key.
  EXPECT_EQ(ReadUserFile().find("Password"), std::string::npos);

  CUserList loaded;
  ASSERT_EQ(loaded.Load(Path().c_str()), 0);
  ASSERT_EQ(loaded.GetCount(), 3);
  EXPECT_EQ(loaded.GetUser(1)->GetShortName(), shortName);
  EXPECT_EQ(loaded.GetUser(1)->GetFullName(), fullName);
  EXPECT_EQ(loaded.GetUser(1)->GetDataDir(), dataDir);
  EXPECT_EQ(loaded.GetUser(1)->GetDataName(), dataName);
  // A line break cannot split the entry.
  EXPECT_STREQ(loaded.GetUser(2)->GetFullName(), "Zweiter  Benutzer");
  // The value comes back with its quotes, so Save must have written it so that stripping leaves
  // them.
  EXPECT_STREQ(loaded.GetUser(3)->GetFullName(), "'Chef'");
  EXPECT_STREQ(loaded.GetUser(3)->GetDataName(), "&CH\f");
}

TEST_F(UserListTest, SaveThatCannotBeWrittenFails) {
  std::filesystem::create_directory(dir_.file("ordner"));
  const struct {
    const char* name;
    std::string path;
    int code;
  } cases[] = {
      {"null", "", -1},
      {"empty", "", -1},
      {"missing folder", dir_.file("fehlt/kelvix.USR"), -2},
      {"folder as file", dir_.file("ordner"), -3},
  };
  for (const auto& c : cases) {
    CUserList list;
    list.AddUser("Anna", nullptr);
    const DWORD before = g_LogFile.GetErrorCount();
    // LPCSTR keeps the call signature that Save takes, and is null only for the row named null.
    const LPCSTR path = std::string(c.name) == "null" ? nullptr : c.path.c_str();
    EXPECT_EQ(list.Save(path), c.code) << c.name;
    // Every failed save logs at least one error and leaves the list marked modified.
    EXPECT_GE(ErrorsSince(before), 1u) << c.name;
    EXPECT_TRUE(list.IsModified()) << c.name;
  }
  // An empty list into a missing folder is refused too.
  CUserList empty;
  EXPECT_EQ(empty.Save(dir_.file("fehlt/kelvix.USR").c_str()), -2);
}

TEST_F(UserListTest, ListHoldsAtMostTheUsersThatALoadReads) {
  CUserList list;
  // Fills the list to kMaxUsers; each AddUser returns the 0-based position it filled.
  for (int i = 0; i < CUserList::kMaxUsers; ++i) {
    ASSERT_EQ(list.AddUser(("U" + std::to_string(i)).c_str(), nullptr), i);
  }
  // Once full, AddUser and AddCopy both return -3.
  EXPECT_EQ(list.AddUser("Zuviel", nullptr), -3);
  EXPECT_EQ(list.AddCopy(list.GetUser(1)), -3);
  {
    // AddNewUser reports the full list in a message box; ScriptedMessageBoxes captures it so the
    // count and text can be checked.
    ScriptedMessageBoxes boxes;
    EXPECT_LT(list.AddNewUser(), 0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, "Maximale Anzahl Benutzer (50) erreicht");
  }
  EXPECT_EQ(list.GetCount(), CUserList::kMaxUsers);
  ASSERT_EQ(list.Save(Path().c_str()), 0);

  // Sections beyond the fiftieth are not read.
  std::string extra;
  for (int n = 51; n <= 52; ++n) {
    extra += "[USER-" + std::to_string(n) + "]\r\nShortName=X" + std::to_string(n) + "\r\n";
  }
  // Two more user sections go after the 50 saved ones, with no gap before them.
  WriteUserFile(ReadUserFile() + extra);
  CUserList loaded;
  ASSERT_EQ(loaded.Load(Path().c_str()), 0);
  EXPECT_EQ(loaded.GetCount(), CUserList::kMaxUsers);
  // Position 50 still holds the last user added, so the extra sections neither replaced nor pushed
  // out anyone.
  EXPECT_STREQ(loaded.GetShortNameAt(50), "U49");
}

TEST(UserList, AddUserCutsTheNameBeforeRefusingDuplicates) {
  CUserList list;
  // 23 letters are cut to 19, and a null full name takes the cut short name.
  EXPECT_EQ(list.AddUser("ABCDEFGHIJKLMNOPQRSTUVW", nullptr), 0);
  EXPECT_STREQ(list.GetShortNameAt(1), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_STREQ(list.GetFullNameAt(1), "ABCDEFGHIJKLMNOPQRS");
  // The repeat check runs on the cut name: both names share their first 19 characters, so this
  // gives -2 whatever the full name.
  EXPECT_EQ(list.AddUser("ABCDEFGHIJKLMNOPQRSxyz", "Anders"), -2);
  // Empty and null short names give -1.
  EXPECT_EQ(list.AddUser("", nullptr), -1);
  EXPECT_EQ(list.AddUser(nullptr, nullptr), -1);
  EXPECT_EQ(list.AddUser("neu", "Klein"), 1);
  EXPECT_STREQ(list.GetFullNameAt(2), "Klein");
  // Find returns the 1-based position of an exact match, 0 when there is none.
  EXPECT_EQ(list.Find("Neu"), 0);  // case-sensitive
  EXPECT_EQ(list.Find("neu"), 2);
  EXPECT_EQ(list.GetCount(), 2);
  // GetUser and GetShortNameAt give nullptr for position 0 and for positions past the count.
  EXPECT_EQ(list.GetUser(0), nullptr);
  EXPECT_EQ(list.GetUser(3), nullptr);
  EXPECT_EQ(list.GetShortNameAt(3), nullptr);

  // The first new user takes the name Neu, free because neu differs in case; the next one finds
  // Neu and Neu_1 taken and becomes Neu_2.
  ASSERT_EQ(list.AddNewUser(), 2);
  ASSERT_EQ(list.AddUser("Neu_1", nullptr), 3);
  EXPECT_EQ(list.AddNewUser(), 4);
  EXPECT_STREQ(list.GetShortNameAt(5), "Neu_2");
  EXPECT_STREQ(list.GetFullNameAt(5), "Neu_2");
  EXPECT_STREQ(list.GetUser(5)->GetDataName(), "");

  std::vector<std::string> box;
  // The box list starts with "--" and then gives the short names in list order.
  list.FillComboBox(&box);
  EXPECT_EQ(box, (std::vector<std::string>{"--", "ABCDEFGHIJKLMNOPQRS", "neu", "Neu", "Neu_1", "Neu_2"}));
}

TEST(UserList, ClearedOrDeletedActiveUserIsForgotten) {
  CUserList list;
  list.AddUser("Anna", nullptr);
  list.AddUser("Bert", nullptr);

  // SetActiveUser returns 1 for a nonempty name; ValidateActiveUser returns the 1-based position
  // of that user, or 0.
  EXPECT_EQ(list.SetActiveUser("Bert"), 1);
  EXPECT_EQ(list.ValidateActiveUser(), 2);
  EXPECT_EQ(list.GetActiveUserItem(), list.GetUser(2));

  list.ClearActiveUser();
  EXPECT_STREQ(list.GetActiveUserName(), "--");
  EXPECT_EQ(list.GetActiveUserItem(), nullptr);
  EXPECT_EQ(list.ValidateActiveUser(), 0);

  // A deleted active user does not come back with a new user of that name.
  list.SetActiveUser("Bert");
  list.SetDeleteMark(1, 1);
  // Bert sits at 0-based position 1; deleting the active user also resets its name to "--".
  EXPECT_EQ(list.DeleteMarked(), 0);
  EXPECT_STREQ(list.GetActiveUserName(), "--");
  list.AddUser("Bert", nullptr);
  EXPECT_EQ(list.GetActiveUserItem(), nullptr);
  EXPECT_EQ(list.ValidateActiveUser(), 0);

  // "--" is stored like a name and dropped by the next check.
  EXPECT_EQ(list.SetActiveUser("--"), 1);
  EXPECT_STREQ(list.GetActiveUserName(), "--");
  EXPECT_EQ(list.ValidateActiveUser(), 0);
  EXPECT_EQ(list.GetActiveUserItem(), nullptr);

  // An empty name is refused with 0.
  EXPECT_EQ(list.SetActiveUser(""), 0);
  EXPECT_EQ(list.GetActiveUserItem(), nullptr);
}

TEST(UserList, AssignmentCopiesUsersAndActiveUser) {
  CUserList source;
  source.AddUser("Anna", "Anna A");
  source.AddUser("Bert", nullptr);
  source.SetActiveUser("Bert");

  CUserList target;
  for (const char* name : {"X", "Y", "Z"}) target.AddUser(name, nullptr);
  // Assignment replaces the three users of the target instead of adding to them.
  target = source;
  EXPECT_EQ(target.GetCount(), 2);
  EXPECT_STREQ(target.GetFullNameAt(1), "Anna A");
  EXPECT_STREQ(target.GetShortNameAt(2), "Bert");
  // The stored 0-based index comes across unchanged.
  EXPECT_EQ(target.GetUser(2)->GetIndex(), 1);
  EXPECT_STREQ(target.GetActiveUserName(), "Bert");
  EXPECT_EQ(target.ComputeChecksum(), source.ComputeChecksum());

  // Users marked in the source are dropped from the copy.
  source.SetDeleteMark(0, 1);
  // Copy-constructing from a source with Anna marked keeps only Bert, and his index is renumbered
  // to 0.
  CUserList copy(source);
  EXPECT_EQ(copy.GetCount(), 1);
  EXPECT_STREQ(copy.GetShortNameAt(1), "Bert");
  EXPECT_EQ(copy.GetUser(1)->GetIndex(), 0);
}

// What is at the path but cannot be read is named with its cause, not taken
// for a missing or empty list, and the list stays as it was.
TEST_F(UserListTest, UnreadableFileIsNamedAndKeepsTheList) {
  const std::string folder = dir_.file("folder.USR");
  const std::string pipe = dir_.file("pipe.USR");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  // A FIFO is a second kind of path that exists but is not a regular file.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* cause;
  } cases[] = {{folder, " ist ein Ordner"}, {pipe, " ist keine normale Datei"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    CUserList list;
    list.AddUser("Anna", nullptr);
    list.SetActiveUser("Anna");
    EXPECT_EQ(list.Load(c.path.c_str()), -4);
    EXPECT_EQ(list.Take(), "File " + c.path + c.cause + " (ID=123)\n");
    EXPECT_EQ(ShortNames(list), std::vector<std::string>{"Anna"});
    EXPECT_STREQ(list.GetActiveUserName(), "Anna");
  }

  WriteUserFile("[USER-1]\r\nShortName=Anna\r\n");
  // With every permission removed, the load runs in a child and returns its code and collected
  // text as one string.
  ASSERT_EQ(chmod(Path().c_str(), 0), 0);
  const std::string result = RunInChild(
      [&] {
        CUserList list;
        const int rc = list.Load(Path().c_str());
        return std::to_string(rc) + " " + list.Take();
      },
      true);
  EXPECT_EQ(result, "-4 File " + Path() + " nicht lesbar (keine Berechtigung) (ID=123)\n");
}

// A line break would turn into a blank in the file, so two names could meet:
// a short name with a control character is not taken.
TEST_F(UserListTest, ShortNameWithControlCharacterIsRefused) {
  CUserList list;
  ASSERT_EQ(list.AddUser("A B", nullptr), 0);
  // Each name holds one control character: line feed, carriage return, tab, DEL or 0x01.
  for (const char* name : {"A\nB", "A\rB", "A\tB", "\x7F", "Neu\x01"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(name)));
    EXPECT_FALSE(CUserItem::IsValidShortName(name));
    EXPECT_EQ(list.AddUser(name, nullptr), -1);
    // SetShortName refuses such a name and keeps the old one.
    list.GetUser(1)->SetShortName(name);
    EXPECT_STREQ(list.GetShortNameAt(1), "A B");
  }
  EXPECT_EQ(list.GetCount(), 1);
  // Past the 19 characters that are kept, a control character does not matter.
  EXPECT_TRUE(CUserItem::IsValidShortName("ABCDEFGHIJKLMNOPQRS\n"));
  // Bytes above 0x7F, 0xA0 among them, are not refused.
  EXPECT_TRUE(CUserItem::IsValidShortName("M\xFC" "ller \xA0"));

  // A hand-made section with such a name is skipped like a repeated one.
  WriteUserFile("[USER-1]\r\nShortName=A\tB\r\n[USER-2]\r\nShortName=Bert\r\n");
  const DWORD before = g_LogFile.GetErrorCount();
  // Loading into a list that already holds "A B" replaces its users instead of adding to them.
  ASSERT_EQ(list.Load(Path().c_str()), 0);
  EXPECT_EQ(ShortNames(list), std::vector<std::string>{"Bert"});
  EXPECT_EQ(ErrorsSince(before), 1u);
}

// A section of the same form as a user section: "USER-" and a number without
// leading zeros, in any case.
int UserSectionNumber(const std::string& name) {
  // Compares the first five characters with "USER-" ignoring case by upper-casing the file's
  // characters; at least six characters are needed so that a digit follows.
  if (name.size() < 6 || !std::equal(name.begin(), name.begin() + 5, "USER-", [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == b;
      })) {
    return 0;
  }
  // A first digit of 0 is refused, so "USER-05" gives 0 and is no user section.
  if (name[5] < '1' || name[5] > '9') return 0;
  // Every character from the first digit on must be a digit; "USER-7a" gives 0.
  for (size_t i = 5; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
  }
  // Takes at most nine digits, so stoi cannot overflow int; "USER-12" gives 12.
  return std::stoi(name.substr(5, 9));
}

// The save makes in one step the bytes that writing its keys one by one and
// deleting the stale sections one by one would make, whatever the file holds.
TEST_F(UserListTest, SaveGivesTheBytesOfKeyByKeyWrites) {
  // The cases are no file, an empty file, a file with mixed line ends, lower-case names, a
  // repeated section, an empty name, a leading zero and padded names, and a file whose last line
  // has no line break.
  const char* const files[] = {
      nullptr,  // no file yet
      "",
      "; Benutzer\n[ADMIN]\r\nPassword=Qelum\r\n\r\n"
      "[user-1]\r\n shortname = Alt1 \r\nExtra=1\r\n\r\n\r\n"
      "[USER-2]\nShortName=Alt2\nFullName=\"x\"\n"
      "[USER-7]\r\nShortName=Weg\r\n"
      "[USER-2]\r\nShortName=Doppelt\r\n"
      "[]\r\nleer=1\r\n"
      "[USER-9]\r\nShortName=Weg2\r\n"
      "[USER-05]\r\nShortName=bleibt\r\n"
      "[ user-8 ]\r\n[USER-9]\r\nx=1\r\n"
      "[Other]\r\nKey=value",
      "[USER-3]\r\nShortName=Drei",
  };
  CUserList list;
  // Blanks around the short name and quotes around the full name have to be protected when
  // written.
  list.AddUser(" Anna ", "\"Anna A\"");
  list.AddUser("Bert", nullptr);
  list.GetUser(2)->SetDataDir("/daten/bert");
  list.GetUser(2)->SetDataName("&CH_&Y4");
  list.AddUser("Carl", "'C'");

  for (const char* file : files) {
    SCOPED_TRACE(file != nullptr ? file : "(none)");
    const std::string reference = dir_.file("reference.USR");
    // Both files are removed first so that the no-file case really starts without one.
    std::filesystem::remove(Path());
    std::filesystem::remove(reference);
    if (file != nullptr) {
      WriteUserFile(file);
      ASSERT_TRUE(WriteFileBytes(reference, file));
    }
    for (int n = 1; n <= list.GetCount(); ++n) {
      const std::string section = "USER-" + std::to_string(n);
      const CUserItem* u = list.GetUser(n);
      // Four keys for each user, in the order in which Save is expected to write them.
      const std::pair<const char*, const char*> keys[] = {{"ShortName", u->GetShortName()},
                                                          {"FullName", u->GetFullName()},
                                                          {"DataDir", u->GetDataDir()},
                                                          {"DataName", u->GetDataName()}};
      for (const auto& [key, value] : keys) {
        ASSERT_TRUE(WritePrivateProfileStringA(section.c_str(), key, IniValueText(value).c_str(), reference.c_str()));
      }
    }
    // A null key deletes a whole section; the scan restarts after each deletion because the file
    // has changed, and it ends once no section numbered above the count is left.
    for (bool again = true; again;) {
      again = false;
      CIniDocument doc;
      doc.Load(reference.c_str());
      for (const std::string& name : doc.GetSectionNames()) {
        // Non-user sections give 0, so they are never deleted.
        if (UserSectionNumber(name) > list.GetCount()) {
          ASSERT_TRUE(WritePrivateProfileStringA(name.c_str(), nullptr, nullptr, reference.c_str()));
          again = true;
          break;
        }
      }
    }

    ASSERT_EQ(list.Save(Path().c_str()), 0);
    EXPECT_EQ(ReadUserFile(), ReadFileBytes(reference));
    CUserList loaded;
    ASSERT_EQ(loaded.Load(Path().c_str()), 0);
    EXPECT_EQ(ShortNames(loaded), (std::vector<std::string>{" Anna ", "Bert", "Carl"}));
    EXPECT_STREQ(loaded.GetFullNameAt(1), "\"Anna A\"");
  }
}

// A section without a name does not hide the stale user sections after it.
TEST_F(UserListTest, EmptySectionNameDoesNotKeepDeletedUsers) {
  WriteUserFile(
      "[USER-1]\r\nShortName=Anna\r\n[]\r\nx=1\r\n"
      "[USER-2]\r\nShortName=Bert\r\n[USER-3]\r\nShortName=Carl\r\n");
  CUserList list;
  ASSERT_EQ(list.Load(Path().c_str()), 0);
  list.SetDeleteMark(1, 1);
  list.SetDeleteMark(2, 1);
  list.DeleteMarked();
  ASSERT_EQ(list.Save(Path().c_str()), 0);
  // USER-1 is written out with its empty keys, the unnamed section stays, and USER-2 and USER-3 go
  // although they come after it.
  EXPECT_EQ(ReadUserFile(), "[USER-1]\r\nShortName=Anna\r\nFullName=\r\nDataDir=\r\nDataName=\r\n[]\r\nx=1\r\n");
  CUserList again;
  ASSERT_EQ(again.Load(Path().c_str()), 0);
  EXPECT_EQ(ShortNames(again), std::vector<std::string>{"Anna"});
}

// The file is replaced in one step: a save that fails part way leaves the old
// file whole, and what a killed save left beside the file is removed by the
// next save.
TEST_F(UserListTest, SaveIsWholeAndClearsWhatAKilledSaveLeft) {
  const std::string old = "[USER-1]\r\nShortName=Alt\r\n[USER-2]\r\nShortName=Alt2\r\n";
  WriteUserFile(old);
  CUserList list;
  for (int i = 0; i < 20; ++i) list.AddUser(("Benutzer" + std::to_string(i)).c_str(), nullptr);
  {
    // Writing is capped at 200 bytes, too small for 20 users, so the save fails part way with -3.
    FileSizeLimit limit(200);  // the disk fills up part way through
    ASSERT_TRUE(limit.InForce());
    EXPECT_EQ(list.Save(Path().c_str()), -3);
  }
  // The old bytes are untouched and the list stays modified, so nothing of the failed save reached
  // the user file.
  EXPECT_EQ(ReadUserFile(), old);
  EXPECT_TRUE(list.IsModified());

  // Leftovers of a save killed before its rename: the writer is gone.
  const pid_t dead = EndedProcessId();
  ASSERT_GT(dead, 0);
  // A leftover is named after the path with ".~", a process id, "-" and a number; this one carries
  // the id of a process that has ended, so the save removes it.
  const std::string leftover = Path() + ".~" + std::to_string(dead) + "-7";
  // Process id 1 always runs on a POSIX system, so this file has to stay.
  const std::string running = Path() + ".~1-0";  // a writer that still runs
  // A name without the id and number form is left alone.
  const std::string other = Path() + ".~bak";
  for (const std::string& f : {leftover, running, other}) ASSERT_TRUE(WriteFileBytes(f, "[USER-1]\r\nShortName=Halb"));
  ASSERT_EQ(list.Save(Path().c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_TRUE(std::filesystem::exists(running));
  EXPECT_TRUE(std::filesystem::exists(other));
  // Exactly the user file and the two kept files remain: the save left no file of its own beside
  // them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 3);
  CUserList loaded;
  ASSERT_EQ(loaded.Load(Path().c_str()), 0);
  EXPECT_EQ(loaded.GetCount(), 20);
}

}  // namespace
