#include "app/dialogs/gridresultchan.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "grid/wxtext.h"
#include "measure/chan_support.h"
#include "measure/qorn_meas.h"
#include "settings/proginifile.h"
#include "support/scripted_msgbox.h"
#include "support/temp_dir.h"

namespace {

// ---- Without a window ----

TEST(ChanTableText, BackgroundsOfStateColumns) {
  TestOwner owner;
  CMeasChan chan(&owner, 0);
  COLORREF c = 0;
  // Stopped and off: white; stopped and switched on: green (will start).
  ASSERT_TRUE(ChanCellBackColor(chan, CHANCOL_ONOFF, &c));
  EXPECT_EQ(c, kChanWhite);
  ASSERT_TRUE(ChanCellBackColor(chan, CHANCOL_STATUS, &c));
  EXPECT_EQ(c, kChanWhite);
  chan.SetOnFlag(TRUE);
  ChanCellBackColor(chan, CHANCOL_STATUS, &c);
  EXPECT_EQ(c, kChanGreen);
  EXPECT_STREQ(ChanCellText(chan, CHANCOL_STATUS), "Aus");
  EXPECT_STREQ(ChanCellText(chan, CHANCOL_ONOFF), "Aus");
  EXPECT_STREQ(ChanCellText(chan, CHANCOL_ACTION), "1");
  EXPECT_EQ(ChanCellText(chan, 0), nullptr);
  EXPECT_EQ(ChanCellText(chan, 18), nullptr);
  EXPECT_FALSE(ChanCellBackColor(chan, CHANCOL_TEMP, &c));
}

TEST(ChanTableText, ToolTipsAndEditableColumnsById) {
  const std::vector<std::pair<int, const char*>> tips = {
      {1, "Kanalname"}, {3, "Status"},    {4, "Ergebnis"},  {9, "User"},
      {10, "Messungen"}, {12, "Startzeit"}, {13, "Datenfile"},
  };
  for (int id = 0; id <= 18; ++id) {
    const char* expect = nullptr;
    for (const auto& t : tips) {
      if (t.first == id) expect = t.second;
    }
    if (expect == nullptr) {
      EXPECT_EQ(ChanToolTip(id), nullptr) << id;
    } else {
      EXPECT_STREQ(ChanToolTip(id), expect) << id;
    }
    const bool editable = id == 1 || id == 11 || id == 13 || id == 17;
    EXPECT_EQ(IsChanEditId(id) != 0, editable) << id;
  }
}

TEST(ChanTableText, ReadOnlyRule) {
  struct Case {
    int id;
    BOOL record, admin, lock, running, expect;
  };
  const Case cases[] = {
      {1, 0, 1, 0, 0, 0},   {1, 0, 0, 0, 0, 1},  {16, 0, 0, 0, 0, 1}, {17, 0, 0, 0, 0, 1}, {17, 1, 1, 0, 0, 1},
      {13, 0, 0, 0, 0, 0},  {13, 0, 0, 1, 0, 1}, {13, 1, 1, 0, 0, 1}, {11, 0, 0, 1, 0, 0}, {11, 0, 1, 0, 1, 1},
      {15, 0, 0, 0, 1, 0},  {15, 1, 1, 0, 1, 1}, {3, 1, 1, 0, 0, 1},  {17, 0, 1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChanCellReadOnly(c.id, c.record, c.admin, c.lock, c.running), c.expect)
        << "id " << c.id << " record " << c.record << " admin " << c.admin << " lock " << c.lock << " running "
        << c.running;
  }
}

TEST(ChanTableText, R0Input) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"100,5", true, 100.5}, {"100.5", true, 100.5}, {" 1000 ", true, 1000.0}, {"+99", true, 99.0},
      {",5", true, 0.5},      {"1e3", true, 1000.0},  {"1,5E-1", true, 0.15},   {"abc", false, 0},
      {"", false, 0},         {"   ", false, 0},      {"0", false, 0},          {"0,0", false, 0},
      {"-5", false, 0},       {"100,5,1", false, 0},  {"1.000,5", false, 0},    {"12a", false, 0},
      {"inf", false, 0},      {"nan", false, 0},      {"1e999", false, 0},      {"1e", false, 0},
      {"0x10", false, 0},     {",", false, 0},        {"1 000", false, 0},
  };
  for (const Case& c : cases) {
    double v = -1.0;
    EXPECT_EQ(ParseR0Text(c.text, &v) != 0, c.ok) << "\"" << c.text << "\"";
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    } else {
      EXPECT_EQ(v, -1.0) << c.text;
    }
  }
  EXPECT_FALSE(ParseR0Text(nullptr, nullptr));
}

// ---- In a window ----

// The column sets as the main view defines them.
void DefineSetup(CGridColInfo& s) {
  s.SetName("GRID_SETUP");
  s.AddColumn(1, 1, "Kanal", 120, TRUE);
  s.AddColumn(0, 1, "Name", 100, FALSE);
  s.AddColumn(0, 16, "Aktiv", 50, FALSE);
  s.AddColumn(0, 17, "R0", 180, FALSE);
}
void DefineResult(CGridColInfo& s) {
  s.SetName("GRID_RESULT");
  s.AddColumn(1, 1, "Kanal", 120, TRUE);
  const struct {
    int id;
    const char* title;
    int width;
  } cols[] = {{2, "Ein/Aus", 100},   {4, "Temperatur[°C]", 200}, {5, "Tmp-Min", 80},
              {6, "Tmp-Max", 80},    {7, "Tmp-Diff.", 80},       {9, "User", 60},
              {10, "Messungen", 80}, {12, "Startzeit", 80},      {13, "Datenfile Name", 120},
              {14, "Datenfile Verzeichnis", 150}, {11, "Kommentar", 80}, {8, "Widerstand[Ohm]", 180}};
  for (const auto& c : cols) s.AddColumn(0, c.id, c.title, c.width, TRUE);
}
void DefineStart(CGridColInfo& s) {
  s.SetName("GRID_START");
  s.AddColumn(1, 1, "Kanal", 120, TRUE);
  s.AddColumn(0, 3, "Status", 100, TRUE);
  s.AddColumn(0, 15, "Aktion", 100, FALSE);
  s.AddColumn(0, 11, "Kommentar", 150, FALSE);
  s.AddColumn(0, 13, "File", 150, FALSE);
  s.AddColumn(0, 14, "Verzeichnis", 180, TRUE);
}

// The table with the notifications that tests reach directly.
class TestChanTable : public CGridResultChan {
 public:
  using CGridResultChan::CGridResultChan;
  using CGridResultChan::OnCellDoubleClick;
  using CGridResultChan::OnCellToolTip;
  using CGridResultChan::OnEditKey;
};

// The channel table on a fixture list:
//   K1 enabled, running for the active user Ute;
//   K2 enabled, stopped;
//   K3 enabled, running for Otto;
//   K4 disabled, stopped.
class ChanTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_UserList.RemoveAll();
    for (const char* name : {"Ute", "Otto"}) {
      g_UserList.AddUser(name, nullptr);
      CUserItem* user = g_UserList.GetUser(g_UserList.Find(name));
      user->SetDataDir((dir_.path() + "/" + name).c_str());
      user->SetDataName("&CH");
    }
    DefineSetup(setup_);
    DefineResult(result_);
    DefineStart(start_);
    for (int n = 1; n <= 4; ++n) {
      list_.AddNew(&owner_, n - 1);
      CMeasChan* chan = list_.GetAt(n);
      chan->SetName(("K" + std::to_string(n)).c_str());
      chan->SetEnabled(n != 4);
      chan->SetR0(100.0);
    }
    StartAs(1, "Ute");
    StartAs(3, "Otto");
    g_UserList.SetActiveUser("Ute");
    g_ProgIniFile.SetAdmin(TRUE);
  }
  void TearDown() override {
    table_.reset();
    if (frame_ != nullptr) frame_->Destroy();
    list_.DeleteAll();
    g_ProgIniFile.SetAdmin(FALSE);
    g_UserList.ClearActiveUser();
    g_UserList.RemoveAll();
  }

  void StartAs(int pos, const char* user) {
    g_UserList.SetActiveUser(user);
    CMeasChan* chan = list_.GetAt(pos);
    chan->SetDataFilePath(dir_.file("k" + std::to_string(pos) + ".dat").c_str());
    ASSERT_EQ(chan->Start(60), 0);
  }

  // Builds the table as its hosts do.
  TestChanTable& Open(int mode, CMeasChanList* list = nullptr, BOOL fileNameLock = FALSE) {
    CGridColInfo* sets[] = {&setup_, &result_, &start_};
    frame_ = new wxFrame(nullptr, wxID_ANY, "Kanäle", wxDefaultPosition, wxSize(1100, 360));
    auto* panel = new wxPanel(frame_);
    new wxStaticBox(panel, 1009, "Static", wxPoint(10, 10), wxSize(1060, 280));
    table_ = std::make_unique<TestChanTable>(panel, sets[mode], mode, list != nullptr ? list : &list_);
    EXPECT_TRUE(table_->AttachToControl(panel, 1009));
    table_->SetPaintEnabled(TRUE);
    table_->UpdateTable();
    table_->UpdateReadOnly(fileNameLock);
    frame_->Show();
    wxYield();
    return *table_;
  }

  CGridColInfo& Set(int mode) { return mode == 0 ? setup_ : mode == 1 ? result_ : start_; }
  int Col(int mode, int id) { return Set(mode).GetPos(Set(mode).FindById(id) - 1); }

  std::vector<std::string> RowHeadings() {
    std::vector<std::string> out;
    for (int r = 0; r < table_->GetRowCount(); ++r) out.push_back(table_->GetCellText(-1, r));
    return out;
  }
  CUGCell Display(int col, int row) {
    CUGCell cell;
    table_->GetDisplayCell(col, row, &cell);
    return cell;
  }
  // Opens the editor on a cell; false when the table refused.
  bool BeginEdit(int col, int row) {
    table_->GotoCell(col, row);
    table_->BeginCellEdit();
    return table_->IsEditing() != 0;
  }
  // Pastes text into the open editor over its whole text; what it then holds.
  wxString Paste(const wxString& text) {
    auto* editor = dynamic_cast<wxTextCtrl*>(table_->GetEditWindow());
    if (editor == nullptr || !wxTheClipboard->Open()) return "no editor";
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
    editor->SelectAll();
    editor->Paste();
    return editor->GetValue();
  }
  // Types text into the open editor and confirms; true when it closed.
  bool Confirm(const std::string& text) {
    auto* editor = dynamic_cast<wxTextCtrl*>(table_->GetEditWindow());
    if (editor == nullptr) return false;
    editor->ChangeValue(ToWx(text));
    return table_->EndCellEdit(FALSE) != 0;
  }
  // A character typed on the grid outside the editor.
  void Type(wxChar ch) {
    wxKeyEvent ev(wxEVT_CHAR);
    ev.m_keyCode = ch;
    ev.m_uniChar = ch;
    wxWindow* target = table_->GetGridWindow()->GetGridWindow();
    ev.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(ev);
  }
  UINT Choose(UINT id) {
    table_->SetMenuPresenter([id](const CUGMenu&, const wxPoint&) { return id; });
    return table_->ShowContextMenu(0, 0, wxPoint(5, 5));
  }
  CMeasChan* K(int n) { return list_.GetAt(n); }

  TempDir dir_;
  TestOwner owner_;
  CMeasChanList list_;
  CGridColInfo setup_, result_, start_;
  wxFrame* frame_ = nullptr;
  std::unique_ptr<TestChanTable> table_;
};

TEST_F(ChanTableTest, RowsByMode) {
  Open(CHANGRID_SETUP);
  EXPECT_EQ(RowHeadings(), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(table_->GetRowHeadingWidth(), 120);
  // Every data cell carries its row's channel.
  for (int c = 0; c < table_->GetColumnCount(); ++c) EXPECT_EQ(table_->GetRowChan(c, 3), K(4));
  frame_->Destroy();
  frame_ = nullptr;
  table_.reset();

  Open(CHANGRID_RESULT);
  EXPECT_EQ(RowHeadings(), (std::vector<std::string>{"K1", "K2", "K3"}));
  frame_->Destroy();
  frame_ = nullptr;
  table_.reset();

  // Enabled stopped channels and those the active user runs.
  Open(CHANGRID_START);
  EXPECT_EQ(RowHeadings(), (std::vector<std::string>{"K1", "K2"}));
  EXPECT_EQ(table_->GetRowChan(0, 1), K(2));
}

TEST_F(ChanTableTest, ResultTextsAndColoursAtDrawTime) {
  Open(CHANGRID_RESULT);
  const int onoff = Col(1, CHANCOL_ONOFF);
  EXPECT_STREQ(table_->GetCellText(onoff, 0), "Messung");
  EXPECT_EQ(Display(onoff, 0).GetBackColor(), kChanGreen);
  EXPECT_STREQ(table_->GetCellText(onoff, 1), "Aus");
  EXPECT_EQ(Display(onoff, 1).GetBackColor(), kChanWhite);
  EXPECT_STREQ(table_->GetCellText(Col(1, CHANCOL_USER), 2), "Otto");
  EXPECT_STREQ(table_->GetCellText(Col(1, CHANCOL_DATADIR), 0), (dir_.path() + "/").c_str());
  EXPECT_STREQ(table_->GetCellText(Col(1, CHANCOL_FILENAME), 0), "k1.dat");
  EXPECT_EQ(Display(Col(1, CHANCOL_COMMENT), 0).GetAlignment(), UG_ALIGNLEFT | UG_ALIGNVCENTER);

  // Values appear without a refill: the cell asks the channel.
  EXPECT_STREQ(table_->GetCellText(Col(1, CHANCOL_COUNT), 0), "");
  K(1)->TakeValue(1, 60, 11000);
  EXPECT_STREQ(table_->GetCellText(Col(1, CHANCOL_RAW), 0), "110.000000");
  EXPECT_STREQ(table_->GetCellText(Col(1, CHANCOL_COUNT), 0), "1");
  K(1)->Stop();
  EXPECT_STREQ(table_->GetCellText(onoff, 0), "Aus");
  EXPECT_EQ(Display(onoff, 0).GetBackColor(), kChanWhite);

  // Nothing is editable in the result table, not even for an administrator.
  for (int c = 0; c < table_->GetColumnCount(); ++c) EXPECT_FALSE(BeginEdit(c, 1)) << c;
}

TEST_F(ChanTableTest, StartTableSwitchesAndStatusColours) {
  Open(CHANGRID_START);
  const int status = Col(2, CHANCOL_STATUS), action = Col(2, CHANCOL_ACTION);
  EXPECT_STREQ(table_->GetCellText(status, 0), "Run");
  EXPECT_EQ(Display(status, 0).GetBackColor(), kChanWhite);
  EXPECT_EQ(Display(action, 0).GetCellType(), UGCT_CHECKBOX);
  EXPECT_EQ(Display(action, 0).GetCellTypeStyle(), 0x1204u);

  // Unticking a running channel: it will stop (red).
  ASSERT_TRUE(table_->ToggleCheckBox(action, 0));
  EXPECT_FALSE(K(1)->IsOn());
  EXPECT_STREQ(table_->GetCellText(action, 0), "0");
  EXPECT_EQ(Display(status, 0).GetBackColor(), kChanRed);

  // Ticking a stopped one: it will start (green), with the active user's place.
  EXPECT_STREQ(table_->GetCellText(Col(2, CHANCOL_DATADIR), 1), "");
  ASSERT_TRUE(table_->ToggleCheckBox(action, 1));
  EXPECT_TRUE(K(2)->IsOn());
  EXPECT_EQ(Display(status, 1).GetBackColor(), kChanGreen);
  EXPECT_STREQ(table_->GetCellText(Col(2, CHANCOL_DATADIR), 1), (dir_.path() + "/Ute").c_str());
  EXPECT_STRNE(table_->GetCellText(Col(2, CHANCOL_FILENAME), 1), "");
}

TEST_F(ChanTableTest, StartTableEditing) {
  Open(CHANGRID_START);
  const int comment = Col(2, CHANCOL_COMMENT), file = Col(2, CHANCOL_FILENAME);
  // Comment and file of a stopped channel; nothing of a running one but its switch.
  ASSERT_TRUE(BeginEdit(comment, 1));
  ASSERT_TRUE(Confirm("Ofen links"));
  EXPECT_STREQ(K(2)->GetComment(), "Ofen links");
  ASSERT_TRUE(BeginEdit(file, 1));
  ASSERT_TRUE(Confirm("ofen.dat"));
  EXPECT_STREQ(K(2)->GetDataFileName(), "ofen.dat");
  EXPECT_FALSE(BeginEdit(comment, 0));
  EXPECT_FALSE(BeginEdit(file, 0));
  EXPECT_FALSE(BeginEdit(Col(2, CHANCOL_DATADIR), 1));
  EXPECT_FALSE(BeginEdit(Col(2, CHANCOL_STATUS), 1));
  EXPECT_TRUE(table_->ToggleCheckBox(Col(2, CHANCOL_ACTION), 0));

  // Typing on a cell opens the editor with the character.
  table_->GotoCell(comment, 1);
  Type('x');
  ASSERT_TRUE(table_->IsEditing());
  EXPECT_TRUE(table_->EndCellEdit(FALSE));
  EXPECT_STREQ(K(2)->GetComment(), "x");
  table_->GotoCell(comment, 0);
  Type('y');
  EXPECT_FALSE(table_->IsEditing());
  ASSERT_TRUE(BeginEdit(comment, 1));
  ASSERT_TRUE(Confirm("Ofen links"));

  // A cancelled edit changes nothing.
  ASSERT_TRUE(BeginEdit(comment, 1));
  auto* editor = dynamic_cast<wxTextCtrl*>(table_->GetEditWindow());
  ASSERT_NE(editor, nullptr);
  editor->ChangeValue("weg");
  EXPECT_TRUE(table_->EndCellEdit(TRUE));
  EXPECT_STREQ(K(2)->GetComment(), "Ofen links");
}

// Each text field's editor takes no more than the channel keeps; at its
// limit only Backspace and Delete.
TEST_F(ChanTableTest, EditorsStopAtTheLengthTheFilesKeep) {
  struct Case {
    int id;
    int length;  // characters in the editor of the second row
    UINT key;
    int taken;
  };
  const struct {
    int mode;
    std::vector<Case> cases;
  } tables[] = {
      {CHANGRID_SETUP,
       {{CHANCOL_NAME, 20, 'x', 1}, {CHANCOL_NAME, 21, 'x', 0}, {CHANCOL_NAME, 21, '\b', 1},
        {CHANCOL_NAME, 21, 0x7F, 1}, {CHANCOL_R0, 300, '5', 1}}},
      {CHANGRID_START,
       {{CHANCOL_COMMENT, 78, 'x', 1}, {CHANCOL_COMMENT, 79, 0xE4, 0}, {CHANCOL_COMMENT, 79, '\b', 1},
        {CHANCOL_FILENAME, 258, 'x', 1}, {CHANCOL_FILENAME, 259, 'x', 0}, {CHANCOL_FILENAME, 259, '\b', 1}}},
  };
  for (const auto& t : tables) {
    Open(t.mode);
    for (const Case& c : t.cases) {
      const int col = Col(t.mode, c.id);
      ASSERT_TRUE(BeginEdit(col, 1)) << c.id;
      auto* editor = dynamic_cast<wxTextCtrl*>(table_->GetEditWindow());
      editor->ChangeValue(wxString(static_cast<size_t>(c.length), '1'));
      UINT key = c.key;
      EXPECT_EQ(table_->OnEditKey(col, 1, editor, &key), c.taken) << c.id << " " << c.length << " " << c.key;
      table_->EndCellEdit(TRUE);
    }
    frame_->Destroy();
    frame_ = nullptr;
    table_.reset();
  }
}

// A typed file name with a character that has no Windows-1252 form is
// refused with the folder chooser's message, not stored with "_" for it.
TEST_F(ChanTableTest, FileNameWithoutAFormInMemoryIsRefused) {
  Open(CHANGRID_START);
  const int file = Col(2, CHANCOL_FILENAME);
  ScriptedMessageBoxes boxes;
  ASSERT_TRUE(BeginEdit(file, 1));
  auto* editor = dynamic_cast<wxTextCtrl*>(table_->GetEditWindow());
  ASSERT_NE(editor, nullptr);
  editor->ChangeValue(wxString::FromUTF8("\xC5\x81\xC3\xB3" "d\xC5\xBA.dat"));  // "Łódź.dat"
  EXPECT_FALSE(table_->EndCellEdit(FALSE));
  EXPECT_TRUE(table_->IsEditing());
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Der Pfad:\n\n?\xF3" "d?.dat\n\nenth\xE4lt Zeichen, die das "
                                                     "Programm nicht speichern kann (oben als \"?\" gezeigt). Bitte "
                                                     "einen anderen Namen w\xE4hlen."});
  EXPECT_STREQ(K(2)->GetDataFileName(), "");

  // Its Windows-1252 letters are kept as typed.
  editor->ChangeValue(wxString::FromUTF8("\xC3\x93" "d\xC3\xBC.dat"));
  EXPECT_TRUE(table_->EndCellEdit(FALSE));
  EXPECT_STREQ(K(2)->GetDataFileName(), "\xD3" "d\xFC.dat");
  EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(ChanTableTest, FileNameLockKeepsFilesThroughTableUpdate) {
  K(1)->Stop();
  Open(CHANGRID_START, nullptr, TRUE);
  const int file = Col(2, CHANCOL_FILENAME);
  EXPECT_FALSE(BeginEdit(file, 0));
  EXPECT_TRUE(BeginEdit(Col(2, CHANCOL_COMMENT), 0));
  table_->EndCellEdit(TRUE);
  EXPECT_EQ(Choose(ID_GRID_UPDATE), ID_GRID_UPDATE);
  EXPECT_FALSE(BeginEdit(file, 0));
}

// After a rebuild the running channel of the first row stays read-only.
TEST_F(ChanTableTest, ReadOnlyAfterTableUpdate) {
  Open(CHANGRID_START);
  const int comment = Col(2, CHANCOL_COMMENT);
  ASSERT_EQ(table_->GetRowChan(comment, 0), K(1));
  EXPECT_TRUE(Display(comment, 0).IsReadOnly());
  EXPECT_EQ(Choose(ID_GRID_UPDATE), ID_GRID_UPDATE);
  EXPECT_TRUE(Display(comment, 0).IsReadOnly());
  EXPECT_FALSE(BeginEdit(comment, 0));
  EXPECT_FALSE(Display(comment, 1).IsReadOnly());

  // A channel that stopped meanwhile becomes editable with the next pass.
  K(1)->Stop();
  table_->UpdateTable();
  ASSERT_EQ(table_->GetRowChan(comment, 0), K(1));
  EXPECT_TRUE(BeginEdit(comment, 0));
}

TEST_F(ChanTableTest, SetupTableEditsForAnAdministrator) {
  Open(CHANGRID_SETUP);
  const int name = Col(0, CHANCOL_NAME), aktiv = Col(0, CHANCOL_ENABLED), r0 = Col(0, CHANCOL_R0);
  EXPECT_EQ(Display(aktiv, 1).GetCellTypeStyle(), 0x1200u);
  EXPECT_STREQ(table_->GetCellText(r0, 1), "100.000000");

  // The editor stops at the 21 characters the files keep: what it shows is what is taken.
  ASSERT_TRUE(BeginEdit(name, 1));
  EXPECT_EQ(Paste(wxString::FromUTF8("Vorlauf Heizkreis S\xC3\xBC" "d Ost Halle 3")),
            wxString::FromUTF8("Vorlauf Heizkreis S\xC3\xBC" "d"));
  ASSERT_TRUE(table_->EndCellEdit(FALSE));
  EXPECT_STREQ(K(2)->GetName(), "Vorlauf Heizkreis S\xFC" "d");
  EXPECT_STREQ(table_->GetCellText(name, 1), "Vorlauf Heizkreis S\xFC" "d");

  ASSERT_TRUE(table_->ToggleCheckBox(aktiv, 1));
  EXPECT_FALSE(K(2)->IsEnabled());
  EXPECT_STREQ(table_->GetCellText(aktiv, 1), "0");
  ASSERT_TRUE(table_->ToggleCheckBox(aktiv, 1));
  EXPECT_TRUE(K(2)->IsEnabled());

  // Enter on a cell opens its editor with the text kept.
  table_->GotoCell(name, 3);
  wxKeyEvent enter(wxEVT_KEY_DOWN);
  enter.m_keyCode = WXK_RETURN;
  table_->GetGridWindow()->GetEventHandler()->ProcessEvent(enter);
  ASSERT_TRUE(table_->IsEditing());
  EXPECT_EQ(table_->GetCurrentRow(), 3);
  EXPECT_TRUE(table_->EndCellEdit(FALSE));
  EXPECT_STREQ(K(4)->GetName(), "K4");

  // A running channel keeps its settings.
  EXPECT_FALSE(BeginEdit(name, 0));
  EXPECT_FALSE(BeginEdit(r0, 0));
  EXPECT_FALSE(table_->ToggleCheckBox(aktiv, 0));
}

TEST_F(ChanTableTest, SetupTableWithoutAdministratorIsReadOnly) {
  g_ProgIniFile.SetAdmin(FALSE);
  Open(CHANGRID_SETUP);
  const int aktiv = Col(0, CHANCOL_ENABLED);
  EXPECT_FALSE(BeginEdit(Col(0, CHANCOL_NAME), 1));
  EXPECT_FALSE(BeginEdit(Col(0, CHANCOL_R0), 1));
  EXPECT_FALSE(table_->ToggleCheckBox(aktiv, 1));
  EXPECT_TRUE(K(2)->IsEnabled());
  EXPECT_EQ(Choose(ID_GRID_ALL_OFF), ID_GRID_ALL_OFF);
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(K(n)->IsEnabled()) << n;
}

TEST_F(ChanTableTest, R0TypedIntoTheTable) {
  Open(CHANGRID_SETUP);
  const int r0 = Col(0, CHANCOL_R0);
  struct Case {
    const char* typed;
    bool accepted;
    double stored;
  };
  // Refused as well: what the configuration file would give back as another value.
  const Case cases[] = {{"abc", false, 100.0},   {"-3", false, 100.0},          {"0", false, 100.0},
                        {"1e-7", false, 100.0},  {"1000,1234567", false, 100.0}, {"1e120", false, 100.0},
                        {"0,5", true, 0.5},      {"1000.123456", true, 1000.123456},
                        {"100,5", true, 100.5},  {"1000", true, 1000.0},        {" 99.25 ", true, 99.25}};
  for (const Case& c : cases) {
    ScriptedMessageBoxes boxes;
    K(2)->SetR0(100.0);
    ASSERT_TRUE(BeginEdit(r0, 1)) << c.typed;
    EXPECT_EQ(Confirm(c.typed), c.accepted) << c.typed;
    EXPECT_DOUBLE_EQ(K(2)->GetR0(), c.stored) << c.typed;
    if (c.accepted) {
      EXPECT_EQ(boxes.count(), 0u) << c.typed;
      EXPECT_FALSE(table_->IsEditing());
    } else {
      // The editor stays open with the text, and the user is told why.
      ASSERT_EQ(boxes.count(), 1u) << c.typed;
      EXPECT_NE(boxes.last().text.find("R0"), std::string::npos);
      EXPECT_NE(boxes.last().text.find(c.typed), std::string::npos);
      EXPECT_TRUE(table_->IsEditing());
      EXPECT_TRUE(table_->EndCellEdit(TRUE));
    }
  }
  EXPECT_STREQ(table_->GetCellText(r0, 1), "99.250000");
}

TEST_F(ChanTableTest, SwitchCommandsInTheSetupTable) {
  Open(CHANGRID_SETUP);
  // "Alle Kanäle Aus": every channel that does not run.
  EXPECT_EQ(Choose(ID_GRID_ALL_OFF), ID_GRID_ALL_OFF);
  EXPECT_TRUE(K(1)->IsEnabled());
  EXPECT_FALSE(K(2)->IsEnabled());
  EXPECT_TRUE(K(3)->IsEnabled());
  EXPECT_FALSE(K(4)->IsEnabled());

  // "Markierte Kanäle EIN": the rows with a selected cell.
  table_->ClearSelection();
  table_->SelectRange(Col(0, CHANCOL_NAME), 3, Col(0, CHANCOL_R0), 3);
  EXPECT_EQ(Choose(ID_GRID_MARKED_ON), ID_GRID_MARKED_ON);
  EXPECT_FALSE(K(2)->IsEnabled());
  EXPECT_TRUE(K(4)->IsEnabled());
  EXPECT_STREQ(table_->GetCellText(Col(0, CHANCOL_ENABLED), 3), "1");
}

TEST_F(ChanTableTest, SwitchCommandsInTheStartTable) {
  Open(CHANGRID_START);
  table_->ClearSelection();
  table_->SelectCell(Col(2, CHANCOL_COMMENT), 1);
  EXPECT_EQ(Choose(ID_GRID_MARKED_ON), ID_GRID_MARKED_ON);
  EXPECT_TRUE(K(2)->IsOn());
  EXPECT_STREQ(K(2)->GetDataDir(), (dir_.path() + "/Ute").c_str());
  EXPECT_EQ(Choose(ID_GRID_ALL_OFF), ID_GRID_ALL_OFF);
  EXPECT_FALSE(K(1)->IsOn());
  EXPECT_FALSE(K(2)->IsOn());
  EXPECT_TRUE(K(3)->IsOn());  // not listed: another user's
  // Paste and fill change no channel here.
  EXPECT_EQ(Choose(ID_GRID_COPY), ID_GRID_COPY);
  EXPECT_EQ(Choose(ID_GRID_PASTE), ID_GRID_PASTE);
  EXPECT_FALSE(K(1)->IsOn());
  EXPECT_FALSE(K(2)->IsOn());
}

TEST_F(ChanTableTest, ContextMenusByMode) {
  using Items = std::vector<std::pair<UINT, std::string>>;
  auto items = [this] {
    Items out;
    for (const auto& i : table_->GetContextMenu()->Items()) out.emplace_back(i.separator ? 0 : i.id, i.text);
    return out;
  };
  const Items switching = {{ID_GRID_ALL_OFF, "Alle Kanäle Aus"},
                           {0, ""},
                           {ID_GRID_MARKED_ON, "Markierte Kanäle EIN"},
                           {0, ""},
                           {ID_GRID_COPY, "Inhalt der Zelle Kopieren"},
                           {ID_GRID_PASTE, "Kopierten Wert einfügen"},
                           {0, ""},
                           {ID_GRID_FILL_COLUMN, "Aktuelle Zelle auf alle Zellen dieser Spalte kopieren"},
                           {0, ""},
                           {ID_GRID_UPDATE, "Tabellen Update"}};
  for (int mode : {CHANGRID_SETUP, CHANGRID_START}) {
    Open(mode);
    EXPECT_EQ(items(), switching) << mode;
    frame_->Destroy();
    frame_ = nullptr;
    table_.reset();
  }
  Open(CHANGRID_RESULT);
  EXPECT_EQ(items(), (Items{{ID_GRID_UPDATE, "Tabellen Update"}, {ID_GRID_RESET_MINMAX, "Rest Min/Max Werte"}}));
  // The result table declines the switch commands.
  EXPECT_EQ(table_->ApplyMenuCommand(ID_GRID_ALL_OFF, 1, 0), 0);
  EXPECT_TRUE(K(1)->IsOn());
}

// "Rest Min/Max Werte" restarts minimum and maximum of the controller's
// channels, also when the table lists none of them.
TEST_F(ChanTableTest, ResetMinMaxOnTheControllersList) {
  CMeasChanList& ctl = g_Measure.m_ChanList;
  ctl.DeleteAll();
  ctl.AddNew(&owner_, 0);
  CMeasChan* chan = ctl.GetAt(1);
  chan->SetR0(100.0);
  chan->SetEnabled(FALSE);
  for (float ohm : {110.0f, 120.0f}) {
    chan->SetRaw(ohm);
    chan->ProcessValue();
  }
  ASSERT_LT(chan->GetMin(), chan->GetMax());

  Open(CHANGRID_RESULT, &ctl);
  EXPECT_EQ(table_->GetRowCount(), 0);
  EXPECT_EQ(Choose(ID_GRID_RESET_MINMAX), ID_GRID_RESET_MINMAX);
  chan->SetRaw(115.0f);
  chan->ProcessValue();
  EXPECT_DOUBLE_EQ(chan->GetMin(), chan->GetMax());
  ctl.DeleteAll();
}

TEST_F(ChanTableTest, FailuresLeaveTheTableLocked) {
  // No list: the fill fails and the table stays locked without rows.
  CGridResultChan none(nullptr, &start_, CHANGRID_START, nullptr);
  EXPECT_EQ(none.FillGrid(), -2);
  CGridResultChan noSet(nullptr, nullptr, CHANGRID_START, &list_);
  EXPECT_EQ(noSet.FillGrid(), -1);
  EXPECT_EQ(noSet.SetupColumns(), -1);
  EXPECT_EQ(noSet.UpdateReadOnly(FALSE), -1);

  // Every column hidden: rows but no columns.
  for (int id : {3, 15, 11, 13, 14}) start_.SetVisibleById(id, FALSE);
  Open(CHANGRID_START);
  EXPECT_TRUE(table_->IsLocked());
  EXPECT_EQ(table_->GetRowCount(), 0);
  EXPECT_EQ(table_->FillGrid(), -4);
}

TEST_F(ChanTableTest, EmptySelectionGivesNoRows) {
  for (int n = 1; n <= 4; ++n) K(n)->SetEnabled(FALSE);
  Open(CHANGRID_RESULT);
  EXPECT_FALSE(table_->IsLocked());
  EXPECT_EQ(table_->GetRowCount(), 0);
  EXPECT_EQ(table_->FillGrid(), 0);
  EXPECT_EQ(table_->UpdateReadOnly(FALSE), 0);
  table_->OnCellDoubleClick(0, 0, wxRect(), wxPoint(), FALSE);
  EXPECT_FALSE(table_->IsEditing());
}

TEST_F(ChanTableTest, ToolTipsByColumn) {
  Open(CHANGRID_START);
  std::string tip;
  EXPECT_EQ(table_->OnCellToolTip(Col(2, CHANCOL_STATUS), 1, UG_SECTION_GRID, &tip), 1);
  EXPECT_EQ(tip, "Status");
  EXPECT_EQ(table_->OnCellToolTip(Col(2, CHANCOL_FILENAME), 0, UG_SECTION_GRID, &tip), 1);
  EXPECT_EQ(tip, "Datenfile");
  EXPECT_EQ(table_->OnCellToolTip(Col(2, CHANCOL_ACTION), 0, UG_SECTION_GRID, &tip), 0);

  // A double click opens the editor on the current cell.
  table_->GotoCell(Col(2, CHANCOL_COMMENT), 1);
  table_->OnCellDoubleClick(Col(2, CHANCOL_COMMENT), 1, wxRect(), wxPoint(), FALSE);
  EXPECT_TRUE(table_->IsEditing());
  table_->EndCellEdit(TRUE);
}

}  // namespace
