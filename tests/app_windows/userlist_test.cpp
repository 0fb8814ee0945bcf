// The user table in the user list dialog, the dialog itself and the
// name-format dialog, in real windows.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dirctrl.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/dlgfilestring.h"
#include "app/dialogs/dlguserlist.h"
#include "app/dialogs/griduserlist.h"
#include "app/dialogs/pathdialog.h"
#include "dialog_driving.h"
#include "grid/wxtext.h"
#include "measure/qorn_meas.h"
#include "resources/tmpl_filestring.h"
#include "resources/tmpl_userlist.h"
#include "settings/proginifile.h"
#include "settings/user.h"
#include "support/scripted_msgbox.h"
#include "support/temp_dir.h"

namespace {

// Grid columns of the user table as the program defines its column set.
enum Col { kShort = 0, kFull = 1, kDir = 2, kFormat = 3 };

// One user as AddUsers takes it: short name, full name, data directory and data file name format,
// in that order.
struct UserSpec {
  const char* shortName;
  const char* fullName;
  const char* dir;
  const char* format;
};

// Each test works on the program's global user list, settings and measurement, and opens at most
// one dialog at a time through dlg_. The dialog edits its own working list (copy()); the tests
// show that g_UserList changes only when OK is pressed.
class UserListTest : public ::testing::Test {
 protected:
  // The first column entry is the row-heading column, whose title the table test reads at (-1,-1)
  // as "User". The other four give the Col columns their headings in order. The user list file
  // points into the temporary directory, and the list is emptied, so every test starts with no
  // users and no active user.
  void SetUp() override {
    CGridColInfo cols;
    cols.SetName("GRID_USER");
    cols.AddColumn(1, 1, "User", 80, TRUE);
    cols.AddColumn(0, 1, "Kurz-Name", 120, FALSE);
    cols.AddColumn(0, 2, "Lang-Name", 180, FALSE);
    cols.AddColumn(0, 3, "Verzeichnis", 250, FALSE);
    cols.AddColumn(0, 4, "Daten Formatstring", 250, FALSE);
    g_ProgIniFile.m_colsUser = cols;
    g_ProgIniFile.SetUserListFile(tmp_.file("kelvix.usr").c_str());
    g_UserList.RemoveAll();
    g_UserList.ClearActiveUser();
  }

  // Each channel is stopped before the channel list is emptied, so no channel started by
  // StartChannelFor outlives its test. Afterwards the user list and every setting a test may
  // change (list file, user path, admin mode) return to the SetUp state.
  void TearDown() override {
    delete dlg_;
    // Channel positions are 1-based: p runs from 1 to GetCount.
    for (int p = 1; p <= g_Measure.m_ChanList.GetCount(); ++p) g_Measure.m_ChanList.GetAt(p)->Stop();
    g_Measure.m_ChanList.DeleteAll();
    g_UserList.ClearActiveUser();
    g_UserList.RemoveAll();
    g_ProgIniFile.SetUserListFile("");
    g_ProgIniFile.SetUserPath("");
    g_ProgIniFile.SetAdmin(FALSE);
  }

  // The user fetched at GetCount, the last position of the 1-based list, is taken as the one just
  // added, and its directory and format are set on it.
  static void AddUsers(std::initializer_list<UserSpec> users) {
    for (const UserSpec& u : users) {
      g_UserList.AddUser(u.shortName, u.fullName);
      CUserItem* item = g_UserList.GetUser(g_UserList.GetCount());
      item->SetDataDir(u.dir);
      item->SetDataName(u.format);
    }
  }
  // Table rows 0, 1 and 2 show list positions 1, 2 and 3. The second user's names hold a byte
  // above 127, and the third has "/" as directory and an empty format.
  void AddThreeUsers() {
    AddUsers({{"Anna", "Anna Alt", "/daten/anna", "&CH_&NO.dat"},
              {"M\xFCller", "Hans M\xFCller", "/daten/m\xFCller", "&Y4&MO&DD"},
              {"Neu", "Neu", "/", ""}});
  }

  // Initialize runs before Show. The fixture owns the dialog and TearDown deletes it. A test that
  // opens the dialog more than once must delete it and set dlg_ to nullptr first, or the earlier
  // dialog is never deleted.
  CGridUserList& Open() {
    dlg_ = new CDlgUserList(nullptr);
    dlg_->Initialize();
    dlg_->Show();
    return *dlg_->GetGrid();
  }
  // Both accessors dereference dlg_, so they are valid only after Open.
  CGridUserList& grid() { return *dlg_->GetGrid(); }
  const CUserList& copy() const { return dlg_->GetWorkingList(); }

  // The context menu as a right click opens it, with the item chosen.
  UINT Choose(UINT id, int col = 0, int row = 0) {
    // The presenter stands in for the pop-up. It returns id when the menu holds a non-separator
    // item with that id, and otherwise 0, as if the menu were dismissed. Choose returns whatever
    // ShowContextMenu returns, so a test can tell a missing command by a 0.
    grid().SetMenuPresenter([id](const CUGMenu& menu, const wxPoint&) -> UINT {
      for (const CUGMenu::Item& item : menu.Items()) {
        if (!item.separator && item.id == id) return id;
      }
      return 0;
    });
    return grid().ShowContextMenu(col, row, wxPoint(5, 5));
  }
  // The selection is cleared first, so cells from earlier calls do not add to the new rows. One
  // cell is selected per row, in column col.
  void SelectRows(std::initializer_list<int> rows, int col = kShort) {
    grid().ClearSelection();
    for (int r : rows) grid().SelectCell(col, r);
  }
  // Names come from the dialog's working copy in list order, not from g_UserList.
  std::vector<std::string> ShortNames() const {
    std::vector<std::string> names;
    for (int p = 1; p <= copy().GetCount(); ++p) names.emplace_back(copy().GetUser(p)->GetShortName());
    return names;
  }
  // Field texts once the table's posted notifications have arrived.
  std::pair<std::string, std::string> Fields() {
    wxTheApp->ProcessPendingEvents();
    // The first text is the active user's name, or "--" when there is none; the second is the user
    // count.
    return {dlg_->GetItemText(IDC_USERLIST_ACTIVE), dlg_->GetItemText(IDC_USERLIST_COUNT)};
  }
  // Returns nullptr when no editor opened or the editor is not a text control. The tests rely on
  // this for the directory column and for a locked short name.
  wxTextCtrl* BeginEdit(int col, int row) {
    grid().GotoCell(col, row);
    grid().BeginCellEdit();
    return dynamic_cast<wxTextCtrl*>(grid().GetEditWindow());
  }
  // The tests use item 1 as OK and item 2 as Cancel, as the return codes kIdOk and kIdCancel show.
  void Click(int id) { ClickButton(dlg_->Item(id)); }
  // A channel running for the user of that short name.
  void StartChannelFor(const char* shortName) {
    // The active user is set only while the channel is created and started, then cleared, so the
    // test still begins without an active user.
    g_UserList.SetActiveUser(shortName);
    // The new channel is appended, so GetAt(GetCount) below is the channel just added.
    g_Measure.m_ChanList.AddNew(&g_Measure, g_Measure.m_ChanList.GetCount());
    CMeasChan* chan = g_Measure.m_ChanList.GetAt(g_Measure.m_ChanList.GetCount());
    chan->SetDataFilePath(tmp_.file(std::string(shortName) + ".dat").c_str());
    // An ASSERT in a helper returns only from the helper; the calling test carries on after a
    // failure.
    ASSERT_EQ(chan->Start(1), 0);
    g_UserList.ClearActiveUser();
  }

  // tmp_ holds the list file and data files; boxes_ records every message box shown and can be
  // given answers to return.
  TempDir tmp_;
  ScriptedMessageBoxes boxes_;
  CDlgUserList* dlg_ = nullptr;
};

// Row -1 holds the column headings, column -1 the 1-based row numbers, and cell (-1,-1) the corner
// title. In the context menu, separators read as id 0 with empty text.
TEST_F(UserListTest, TableShowsOneRowPerUserWithItsFieldsAndTheUserMenu) {
  AddThreeUsers();
  CGridUserList& g = Open();
  ASSERT_EQ(g.GetRowCount(), 3);
  ASSERT_EQ(g.GetColumnCount(), 4);
  EXPECT_STREQ(g.GetCellText(-1, -1), "User");
  const char* headings[] = {"Kurz-Name", "Lang-Name", "Verzeichnis", "Daten Formatstring"};
  for (int c = 0; c < 4; ++c) EXPECT_STREQ(g.GetCellText(c, -1), headings[c]);
  const std::vector<std::vector<std::string>> rows = {
      {"1", "Anna", "Anna Alt", "/daten/anna", "&CH_&NO.dat"},
      {"2", "M\xFCller", "Hans M\xFCller", "/daten/m\xFCller", "&Y4&MO&DD"},
      {"3", "Neu", "Neu", "/", ""}};
  for (int r = 0; r < 3; ++r) {
    // c starts at -1, the row-heading column, so the expected text is rows[r][c + 1].
    for (int c = -1; c < 4; ++c) EXPECT_EQ(g.GetCellText(c, r), rows[r][c + 1]) << c << "/" << r;
  }
  std::string tip;
  EXPECT_EQ(g.OnCellToolTip(kDir, 1, 1, &tip), 1);
  EXPECT_EQ(tip, "??");

  std::vector<std::pair<UINT, std::string>> menu;
  for (const CUGMenu::Item& item : g.GetContextMenu()->Items()) menu.emplace_back(item.id, item.text);
  const std::vector<std::pair<UINT, std::string>> expected = {
      {ID_GRID_USER_SET_ACTIVE, "Benutzer Aktiv setzen"},
      {0, ""},
      {ID_GRID_USER_ADD, "Neuen Benutzer hinzuf\xFCgen"},
      {ID_GRID_USER_DELETE_MARKED, "Markierten Benutzer aus Liste l\xF6schen"},
      {ID_GRID_USER_DELETE_ALL, "Alle Benutzer aus Liste l\xF6schen"},
      {0, ""},
      {ID_GRID_COPY, "Inhalt der Zelle Kopieren"},
      {ID_GRID_PASTE, "Kopierten Wert einf\xFCgen"},
      {0, ""},
      {ID_GRID_FILL_COLUMN, "Aktuelle Zelle auf alle Zellen dieser Spalte kopieren"},
      {0, ""},
      {ID_GRID_UPDATE, "Tabellen Update"}};
  EXPECT_EQ(menu, expected);
}

// Each case puts length copies of 'a' in the editor and sends one key; taken is 1 when the key is
// accepted. A key is refused once the text holds 19 characters in the short name, 49 in the full
// name or 39 in the format, even with all of it selected. Backspace is still taken at each limit,
// and a blank is never taken.
TEST_F(UserListTest, EditorKeepsToTheFieldLimitsAndTakesNoBlank) {
  AddThreeUsers();
  Open();
  struct Case {
    int col;
    int length;  // characters in the editor, all of them selected
    UINT key;
    int taken;
  };
  const Case cases[] = {
      {kShort, 18, 'x', 1}, {kShort, 19, 'x', 0}, {kShort, 19, '\b', 1}, {kShort, 3, ' ', 0},
      {kFull, 48, 'x', 1},  {kFull, 49, 0xE4, 0}, {kFull, 49, '\b', 1}, {kFull, 3, ' ', 0},
      {kFormat, 38, 'x', 1}, {kFormat, 39, 'x', 0}, {kFormat, 39, '\b', 1}, {kFormat, 0, ' ', 0},
  };
  for (const Case& c : cases) {
    wxTextCtrl* editor = BeginEdit(c.col, 0);
    ASSERT_NE(editor, nullptr) << c.col;
    // ChangeValue sets the text without sending a text-change event, so only OnEditKey judges the
    // key.
    editor->ChangeValue(wxString(static_cast<size_t>(c.length), 'a'));
    editor->SelectAll();
    UINT key = c.key;
    EXPECT_EQ(grid().OnEditKey(c.col, 0, editor, &key), c.taken) << c.col << " " << c.length << " " << c.key;
    // TRUE ends the edit and discards it, as the later tests show, so each case starts from the
    // stored value.
    grid().EndCellEdit(TRUE);
  }
  // The directory is chosen, never typed.
  EXPECT_EQ(BeginEdit(kDir, 0), nullptr);
}

// Pasted text passes the same filter as typed keys, character by character.
TEST_F(UserListTest, PasteIntoTheEditorKeepsToTheFieldLimit) {
  // Worked example: the clipboard holds 27 characters. The blank is dropped, and of
  // "Abcdefghijklmnopqrstuvwxyz" only the first 19 fit. Opening the clipboard can fail where there
  // is no desktop, so the test stops there.
  AddThreeUsers();
  Open();
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTheClipboard->SetData(new wxTextDataObject("Ab cdefghijklmnopqrstuvwxyz"));
  wxTheClipboard->Close();
  wxTextCtrl* editor = BeginEdit(kShort, 0);
  ASSERT_NE(editor, nullptr);
  editor->SelectAll();
  editor->Paste();
  EXPECT_EQ(editor->GetValue(), "Abcdefghijklmnopqrs");  // no blank, 19 characters
  grid().EndCellEdit(TRUE);
}

// An emptied field keeps the editor open and says what is missing.
TEST_F(UserListTest, EmptyOrCancelledEditKeepsTheOldValue) {
  // Row 1 (list position 2) is used for every field. EndCellEdit(FALSE) tries to take the value
  // and returns false on refusal; EndCellEdit(TRUE) discards the edit and returns true.
  AddThreeUsers();
  Open();
  const struct {
    int col;
    const char* title;
  } fields[] = {{kShort, "Kurz-Name"}, {kFull, "Lang-Name"}, {kFormat, "Daten Formatstring"}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.title);
    boxes_.Clear();
    wxTextCtrl* editor = BeginEdit(f.col, 1);
    ASSERT_NE(editor, nullptr);
    editor->ChangeValue("");
    EXPECT_FALSE(grid().EndCellEdit(FALSE));
    EXPECT_TRUE(grid().IsEditing());
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{std::string("Das Feld \"") + f.title +
                                                       "\" darf nicht leer sein.\nBitte einen Text eingeben oder "
                                                       "mit Esc den bisherigen behalten."});
    EXPECT_TRUE(grid().EndCellEdit(TRUE));
  }
  EXPECT_STREQ(copy().GetUser(2)->GetShortName(), "M\xFCller");
  EXPECT_STREQ(copy().GetUser(2)->GetFullName(), "Hans M\xFCller");
  EXPECT_STREQ(copy().GetUser(2)->GetDataName(), "&Y4&MO&DD");
  boxes_.Clear();

  wxTextCtrl* editor = BeginEdit(kFull, 1);
  ASSERT_NE(editor, nullptr);
  editor->ChangeValue("Hans");
  EXPECT_TRUE(grid().EndCellEdit(TRUE));
  EXPECT_STREQ(copy().GetUser(2)->GetFullName(), "Hans M\xFCller");

  // The literal is split after \xFC because a hex escape goes on through every following hex
  // digit, and 'd' is one.
  BeginEdit(kFull, 1)->ChangeValue(ToWx("Hans M\xFCller-L\xFC" "denscheid"));
  EXPECT_TRUE(grid().EndCellEdit(FALSE));
  EXPECT_STREQ(copy().GetUser(2)->GetFullName(), "Hans M\xFCller-L\xFC" "denscheid");
  EXPECT_STREQ(grid().GetCellText(kFull, 1), "Hans M\xFCller-L\xFC" "denscheid");
  EXPECT_EQ(boxes_.count(), 0u);
}

// The refused cases run first, while row 0 is still Anna. The message quotes the other user's
// stored spelling, not the typed one. Accepted names are stored as typed, and each accepted case
// renames the same row again, from "ANNA" to "Berta".
TEST_F(UserListTest, ShortNameOfAnotherUserIsRefusedIgnoringCase) {
  AddThreeUsers();
  g_UserList.SetActiveUser("Anna");
  Open();
  struct Case {
    const char* typed;
    const char* stored;  // Anna's short name afterwards
    const char* message;
  };
  const Case cases[] = {
      {"M\xDCLLER", "Anna",
       "Der Kurz-Name \"M\xFCller\" ist bereits an einen anderen Benutzer vergeben.\n"
       "Bitte einen anderen Namen eingeben."},
      {"neu", "Anna",
       "Der Kurz-Name \"Neu\" ist bereits an einen anderen Benutzer vergeben.\n"
       "Bitte einen anderen Namen eingeben."},
      {"ANNA", "ANNA", nullptr},  // her own name in other letters
      {"Berta", "Berta", nullptr},
  };
  for (const Case& c : cases) {
    boxes_.Clear();
    wxTextCtrl* editor = BeginEdit(kShort, 0);
    ASSERT_NE(editor, nullptr);
    editor->ChangeValue(ToWx(c.typed));
    // EndCellEdit(FALSE) returns true exactly when the name is accepted.
    EXPECT_EQ(grid().EndCellEdit(FALSE), c.message == nullptr) << c.typed;
    EXPECT_STREQ(copy().GetUser(1)->GetShortName(), c.stored);
    if (c.message != nullptr) {
      EXPECT_TRUE(grid().IsEditing());
      EXPECT_EQ(boxes_.texts(), std::vector<std::string>{c.message});
      grid().EndCellEdit(TRUE);
    } else {
      EXPECT_EQ(boxes_.count(), 0u);
      // The active user stays active under the new name.
      EXPECT_EQ(Fields().first, c.stored);
    }
  }
  EXPECT_STREQ(g_UserList.GetUser(1)->GetShortName(), "Anna");  // only the copy changes
}

// New users keep their data files in the program's user directory until
// they are given another, never in the file-system root.
TEST_F(UserListTest, AddingWorksOnAnEmptyTable) {
  // With no users, "Neu" is taken, so the second added user becomes "Neu_1". A new user's full
  // name is its short name, and its directory is the program's user path.
  g_ProgIniFile.SetUserPath(tmp_.path().c_str());
  Open();
  EXPECT_EQ(Fields(), (std::pair<std::string, std::string>{"--", "0"}));
  EXPECT_EQ(Choose(ID_GRID_USER_ADD), ID_GRID_USER_ADD);
  EXPECT_EQ(Choose(ID_GRID_USER_ADD), ID_GRID_USER_ADD);
  EXPECT_EQ(ShortNames(), (std::vector<std::string>{"Neu", "Neu_1"}));
  for (int p = 1; p <= 2; ++p) EXPECT_EQ(copy().GetUser(p)->GetDataDir(), tmp_.path()) << p;
  EXPECT_EQ(grid().GetCellText(kDir, 1), tmp_.path());
  EXPECT_EQ(grid().GetRowCount(), 2);
  EXPECT_STREQ(grid().GetCellText(kFull, 1), "Neu_1");
  EXPECT_EQ(Fields().second, "2");
}

// Each case rebuilds the same three users, because Open copies g_UserList. dlg_ is then deleted
// and set to nullptr so that TearDown does not delete it again. Rows are selected in the full-name
// column, which shows that any column marks a row. Deleting all ignores the selection.
TEST_F(UserListTest, DeleteMarkedTakesSelectedRowsAndDeleteAllEveryRow) {
  struct Case {
    UINT id;
    std::vector<int> selected;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {ID_GRID_USER_DELETE_MARKED, {0, 2}, {"M\xFCller"}},
      {ID_GRID_USER_DELETE_ALL, {1}, {}},
  };
  for (const Case& c : cases) {
    AddThreeUsers();
    Open();
    grid().ClearSelection();
    for (int r : c.selected) grid().SelectCell(kFull, r);
    Choose(c.id);
    EXPECT_EQ(ShortNames(), c.left) << c.id;
    EXPECT_EQ(grid().GetRowCount(), static_cast<int>(c.left.size()));
    EXPECT_EQ(Fields().second, std::to_string(c.left.size()));
    delete dlg_;
    dlg_ = nullptr;
    g_UserList.RemoveAll();
  }
}

// The pending full name "Hans" is taken, not dropped. It stays with that user although the user
// moves from row 1 to row 0, and the remaining user keeps the name "Neu".
TEST_F(UserListTest, OpenEditIsTakenBeforeACommandMovesTheRows) {
  AddThreeUsers();
  Open();
  BeginEdit(kFull, 1)->ChangeValue("Hans");
  SelectRows({0});
  Choose(ID_GRID_USER_DELETE_MARKED);
  EXPECT_FALSE(grid().IsEditing());
  EXPECT_EQ(ShortNames(), (std::vector<std::string>{"M\xFCller", "Neu"}));
  EXPECT_STREQ(copy().GetUser(1)->GetFullName(), "Hans");
  EXPECT_STREQ(copy().GetUser(2)->GetFullName(), "Neu");
}

// Only update events whose int and extra long are both 1 are counted, and two are expected. Skip
// lets the dialog's own handler run too, so the fields still update. The global list keeps no
// active user.
TEST_F(UserListTest, SetActiveWithTwoRowsSelectedEndsWithTheLowerOne) {
  AddThreeUsers();
  Open();
  int posted = 0;
  dlg_->Bind(WM_UPDATE_GRID, [&posted](wxCommandEvent& e) {
    posted += e.GetInt() == 1 && e.GetExtraLong() == 1;
    e.Skip();
  });
  SelectRows({0, 1}, kDir);
  Choose(ID_GRID_USER_SET_ACTIVE);
  EXPECT_STREQ(copy().GetActiveUserName(), "M\xFCller");
  EXPECT_EQ(Fields().first, "M\xFCller");
  EXPECT_EQ(posted, 2);
  EXPECT_FALSE(g_UserList.HasActiveUser());
}

// Copy reads the current cell, Müller's directory. The paste fills only the selected directory
// cells and leaves the selected format cell unchanged. A later paste into a format cell also
// changes nothing, because the copied value came from the directory column.
TEST_F(UserListTest, PasteGoesOnlyIntoTheCopiedColumn) {
  AddThreeUsers();
  Open();
  grid().GotoCell(kDir, 1);
  Choose(ID_GRID_COPY);
  SelectRows({0, 2}, kDir);
  grid().SelectCell(kFormat, 1);  // Müller's own row: the format cell only
  Choose(ID_GRID_PASTE);
  for (int p = 1; p <= 3; ++p) EXPECT_STREQ(copy().GetUser(p)->GetDataDir(), "/daten/m\xFCller") << p;
  EXPECT_STREQ(copy().GetUser(2)->GetDataName(), "&Y4&MO&DD");

  SelectRows({0}, kFormat);
  Choose(ID_GRID_PASTE);
  EXPECT_STREQ(copy().GetUser(1)->GetDataName(), "&CH_&NO.dat");
}

// Both delete commands refuse the whole selection with one box, so the users without channels stay
// as well. The locked user's short name opens no editor, but its other fields open one, and other
// users can still be deleted.
TEST_F(UserListTest, UserWithRunningChannelsIsNeitherDeletedNorRenamed) {
  AddThreeUsers();
  StartChannelFor("M\xFCller");
  Open();
  const std::string refused =
      "Benutzer mit laufenden Messkan\xE4len k\xF6nnen nicht gel\xF6scht werden: \"M\xFCller\"\n"
      "Bitte zuerst die Kan\xE4le stoppen. Es wurde kein Benutzer gel\xF6scht.";
  for (UINT id : {ID_GRID_USER_DELETE_MARKED, ID_GRID_USER_DELETE_ALL}) {
    boxes_.Clear();
    SelectRows({0, 1, 2});
    Choose(id);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{refused});
    EXPECT_EQ(ShortNames(), (std::vector<std::string>{"Anna", "M\xFCller", "Neu"}));
  }

  boxes_.Clear();
  EXPECT_EQ(BeginEdit(kShort, 1), nullptr);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{
                                "Der Kurz-Name von Benutzer \"M\xFCller\" kann nicht ge\xE4ndert werden, solange "
                                "Messkan\xE4le dieses Benutzers laufen.\nBitte zuerst die Kan\xE4le stoppen."});
  // Everything else of that user, and the other users, stay editable.
  ASSERT_NE(BeginEdit(kFull, 1), nullptr);
  grid().EndCellEdit(TRUE);
  SelectRows({0, 2});
  Choose(ID_GRID_USER_DELETE_MARKED);
  EXPECT_EQ(ShortNames(), std::vector<std::string>{"M\xFCller"});
}

// The deletion changes only the dialog's copy, so the second pass, in admin mode, again sees three
// users with Neu active. Deleting the active user's row shows "--" and the count 2.
TEST_F(UserListTest, FieldsFollowTheTableAndCannotBeTyped) {
  AddThreeUsers();
  g_UserList.SetActiveUser("Neu");
  for (bool admin : {false, true}) {
    g_ProgIniFile.SetAdmin(admin);
    Open();
    EXPECT_EQ(dlg_->GetTitle(), admin ? wxString("Benutzerliste - Administrator Modus") : wxString("Benutzerliste"));
    for (int id : {IDC_USERLIST_ACTIVE, IDC_USERLIST_COUNT}) EXPECT_FALSE(dlg_->ItemAs<wxTextCtrl>(id)->IsEditable());
    EXPECT_EQ(Fields(), (std::pair<std::string, std::string>{"Neu", "3"}));
    SelectRows({2});
    Choose(ID_GRID_USER_DELETE_MARKED);
    EXPECT_EQ(Fields(), (std::pair<std::string, std::string>{"--", "2"}));
    delete dlg_;
    dlg_ = nullptr;
  }
}

// The user path is empty here, so the added user "Neu" gets an empty directory and is written with
// "DataDir=". OK takes the edit that is still open, writes the sections renumbered as USER-1 and
// USER-2 with every key, keeps the ADMIN section, and replaces the global list.
TEST_F(UserListTest, OkReplacesTheListAndWritesTheUserListFile) {
  ASSERT_TRUE(WriteFileBytes(tmp_.file("kelvix.usr"),
                             "[ADMIN]\r\nPassword=Geheim\r\n\r\n"
                             "[USER-1]\r\nShortName=Anna\r\nFullName=Anna Alt\r\nDataDir=/daten/anna\r\n"
                             "DataName=&CH_&NO.dat\r\n\r\n"
                             "[USER-2]\r\nShortName=Alt\r\n\r\n"
                             "[USER-3]\r\nShortName=Uralt\r\n"));
  ASSERT_EQ(g_UserList.Load(tmp_.file("kelvix.usr").c_str()), 0);
  Open();
  SelectRows({1, 2});
  Choose(ID_GRID_USER_DELETE_MARKED);
  Choose(ID_GRID_USER_ADD);
  SelectRows({1});
  Choose(ID_GRID_USER_SET_ACTIVE);
  BeginEdit(kFull, 1)->ChangeValue(ToWx("J\xFCrgen M\xFCller"));  // still open when OK is pressed
  Click(1);

  EXPECT_EQ(dlg_->GetReturnCode(), kIdOk);
  EXPECT_EQ(ReadFileBytes(tmp_.file("kelvix.usr")),
            "[ADMIN]\r\nPassword=Geheim\r\n\r\n"
            "[USER-1]\r\nShortName=Anna\r\nFullName=Anna Alt\r\nDataDir=/daten/anna\r\n"
            "DataName=&CH_&NO.dat\r\n\r\n"
            "[USER-2]\r\nShortName=Neu\r\nFullName=J\xFCrgen M\xFCller\r\nDataDir=\r\nDataName=\r\n\r\n");
  ASSERT_EQ(g_UserList.GetCount(), 2);
  EXPECT_STREQ(g_UserList.GetActiveUserName(), "Neu");
  EXPECT_STREQ(g_UserList.GetUser(2)->GetFullName(), "J\xFC" "rgen M\xFCller");
  EXPECT_STREQ(g_UserList.GetAdminPassword(), "Geheim");
}

// The file lies in a folder that does not exist, so saving fails and a box names the file and its
// folder. An empty file name saves nothing and shows no box. Both runs end with OK and take the
// list over: 3 users plus one added in each run gives 5.
TEST_F(UserListTest, OkTellsWhenTheUserListFileCannotBeWritten) {
  AddThreeUsers();
  const std::string unwritable = tmp_.file("fehlt/kelvix.usr");
  struct Case {
    std::string file;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {unwritable,
       {"Die Benutzerliste konnte nicht gespeichert werden:\n" + unwritable + "\nOrdner " + tmp_.file("fehlt") +
        " nicht gefunden"}},
      {"", {}},  // no user directory: nothing to write to
  };
  for (const Case& c : cases) {
    boxes_.Clear();
    g_ProgIniFile.SetUserListFile(c.file.c_str());
    Open();
    Choose(ID_GRID_USER_ADD);
    Click(1);
    EXPECT_EQ(dlg_->GetReturnCode(), kIdOk);
    EXPECT_EQ(boxes_.texts(), c.messages);
    delete dlg_;
    dlg_ = nullptr;
  }
  EXPECT_EQ(g_UserList.GetCount(), 5);  // the list is taken over all the same
}

// Cancel drops the deletion of every user. The global list and its active user stay as they were,
// and no list file is written.
TEST_F(UserListTest, CancelLosesEveryChange) {
  AddThreeUsers();
  g_UserList.SetActiveUser("Anna");
  Open();
  Choose(ID_GRID_USER_DELETE_ALL);
  ASSERT_EQ(copy().GetCount(), 0);
  Click(2);
  EXPECT_EQ(dlg_->GetReturnCode(), kIdCancel);
  EXPECT_EQ(g_UserList.GetCount(), 3);
  EXPECT_STREQ(g_UserList.GetActiveUserName(), "Anna");
  EXPECT_FALSE(std::filesystem::exists(tmp_.file("kelvix.usr")));
}

// Answers the name-format dialog: checks what it shows, types text, then OK or Cancel.
class ExpectFileString : public wxExpectModalBase<CDlgFileString> {
 public:
  // shown is the format the dialog must show at first; typed is written into it; ok picks OK or
  // Cancel.
  ExpectFileString(std::string shown, std::string typed, bool ok)
      : shown_(std::move(shown)), typed_(std::move(typed)), ok_(ok) {}

 protected:
  // Called by the wx testing hooks when the dialog opens modally, in place of the user. Each
  // character is written alone so that the field's key filter judges it. The button event goes
  // straight to item 1 or 2, and the return code it sets is passed back to wxTEST_DIALOG.
  int OnInvoked(CDlgFileString* dlg) const override {
    EXPECT_EQ(dlg->GetTitle(), "Formatstring Filename");
    EXPECT_EQ(dlg->GetItemText(IDC_FILESTRING_FORMAT), shown_);
    // Typed key by key, the field takes no more than the user list keeps.
    auto* field = dlg->ItemAs<wxTextCtrl>(IDC_FILESTRING_FORMAT);
    field->SelectAll();
    for (char c : typed_) field->WriteText(ToWx(std::string(1, c)));
    EXPECT_EQ(dlg->GetItemText(IDC_FILESTRING_FORMAT), typed_.substr(0, 39));
    wxCommandEvent click(wxEVT_BUTTON, ok_ ? wxID_OK : wxID_CANCEL);
    dlg->Item(ok_ ? 1 : 2)->GetEventHandler()->ProcessEvent(click);
    return dlg->GetReturnCode();
  }

 private:
  std::string shown_, typed_;
  bool ok_;
};

// Worked example: "&CH_&NO_" is 8 characters, plus 37 'f' makes 45. Cancel leaves "&CH_&NO.dat".
// OK stores the first 39: the 8-character prefix followed by 31 'f'.
TEST_F(UserListTest, NameFormatDialogOnDoubleClickKeeps39CharactersOnOk) {
  AddThreeUsers();
  Open();
  const std::string typed = "&CH_&NO_" + std::string(37, 'f');  // 45 characters
  wxTEST_DIALOG(grid().OnCellDoubleClick(kFormat, 0, wxRect(), wxPoint(), FALSE),
                ExpectFileString("&CH_&NO.dat", typed, false));
  EXPECT_STREQ(copy().GetUser(1)->GetDataName(), "&CH_&NO.dat");
  wxTEST_DIALOG(grid().OnCellDoubleClick(kFormat, 0, wxRect(), wxPoint(), FALSE),
                ExpectFileString("&CH_&NO.dat", typed, true));
  EXPECT_EQ(copy().GetUser(1)->GetDataName(), typed.substr(0, 39));
  EXPECT_EQ(grid().GetCellText(kFormat, 0), typed.substr(0, 39));
}

// Runs without the fixture, on the dialog alone. The multimap keeps labels that share a text; at()
// takes one of them and gives (-1,-1) for a missing label.
TEST(FileStringDialog, CodeLinesShowOneAmpersandInAlignedColumns) {
  CDlgFileString dlg(nullptr);
  dlg.Show();
  // Shown labels by their text: where each part of a code line stands.
  std::multimap<wxString, wxPoint> shown;
  for (wxWindow* child : dlg.GetChildren()) {
    if (auto* label = dynamic_cast<wxStaticText*>(child); label != nullptr && label->IsShown()) {
      shown.emplace(label->GetLabelText(), label->GetPosition());
    }
  }
  const auto at = [&shown](const wxString& text) {
    const auto it = shown.find(text);
    return it == shown.end() ? wxPoint(-1, -1) : it->second;
  };
  EXPECT_NE(at("Beispiel: \nFormatstring: &CO_&MO&HH&MM.xy\nFilename: "), wxPoint(-1, -1));
  // Each line's parts stand in one row; the parts of the lines of a group in one column.
  const std::pair<const char*, const char*> lines[] = {
      {"&CH", "Kanalname"}, {"&CO", "Kommentar"}, {"&NO", "Index"},  {"&DD", "Tag"},     {"&MO", "Monat"},
      {"&Y2", "Jahreszahl"}, {"&HH", "Stunden"}, {"&MI", "Minuten"}, {"&SS", "Sekunden"}};
  for (const auto& [code, meaning] : lines) {
    // code[1] is the letter after '&'. Codes starting with C or N line up under "&CH"; the others
    // line up under "&DD".
    const wxPoint first = at(code[1] == 'C' || code[1] == 'N' ? "&CH" : "&DD");
    EXPECT_EQ(at(code).x, first.x) << code;
    EXPECT_EQ(at(meaning).y, at(code).y) << meaning;
    EXPECT_EQ(at(meaning).x - at(code).x, at("Tag").x - at("&DD").x) << meaning;
  }
  std::set<int> lengthColumns;
  for (const auto& [text, pos] : shown) {
    // A label above the "&DD" row is measured from "&CH", any other label from "&DD". One common
    // offset for both groups means one shared column for the lengths.
    if (text.EndsWith(" Zeichen")) lengthColumns.insert(pos.x - at(pos.y < at("&DD").y ? "&CH" : "&DD").x);
  }
  EXPECT_EQ(lengthColumns.size(), 1u);
  EXPECT_GT(*lengthColumns.begin(), at("Jahreszahl").x + 50 - at("&DD").x);
  EXPECT_EQ(at("Kommentar").y, at("&CO").y);
  dlg.Destroy();
}

// Chooses a folder in the folder chooser, after checking where it opened.
class ExpectFolder : public wxExpectModalBase<CPathDialogSub> {
 public:
  // opened is the path the tree must show first; chosen is typed into the edit field before OK.
  ExpectFolder(std::string opened, std::string chosen) : opened_(std::move(opened)), chosen_(std::move(chosen)) {}

 protected:
  // Called when the folder chooser opens modally. It checks the title and start path, types the
  // choice, and sends OK to item 1; the resulting return code goes back to wxTEST_DIALOG.
  int OnInvoked(CPathDialogSub* sub) const override {
    EXPECT_EQ(sub->GetTitle(), ToWx("Daten-Verzeichnis ausw\xE4hlen..."));
    EXPECT_EQ(sub->GetTree()->GetPath(), opened_);
    sub->GetEdit()->SetValue(ToWx(chosen_));
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    sub->Item(1)->GetEventHandler()->ProcessEvent(click);
    return sub->GetReturnCode();
  }

 private:
  std::string opened_, chosen_;
};

// Anna's directory does not exist and the chooser opens at "/"; Bert's is set to the temporary
// directory, which exists, and the chooser opens there. The target is created before it is chosen.
// Row 1 then takes "/" as its new directory.
TEST_F(UserListTest, DirectoryDoubleClickOpensTheFolderChooser) {
  AddUsers({{"Anna", "Anna", "/gibt/es/nicht", ""}, {"Bert", "Bert", "", ""}});
  g_UserList.GetUser(2)->SetDataDir(tmp_.path().c_str());
  Open();
  const std::string target = tmp_.file("daten");
  std::filesystem::create_directory(target);
  wxTEST_DIALOG(grid().OnCellDoubleClick(kDir, 0, wxRect(), wxPoint(), FALSE), ExpectFolder("/", target));
  EXPECT_EQ(copy().GetUser(1)->GetDataDir(), target);
  wxTEST_DIALOG(grid().OnCellDoubleClick(kDir, 1, wxRect(), wxPoint(), FALSE), ExpectFolder(tmp_.path(), "/"));
  EXPECT_STREQ(copy().GetUser(2)->GetDataDir(), "/");
}

}  // namespace
