// A table on the base table in a real frame: what the user does with the
// mouse and the keys reaches the table and its column set.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "app_windows/window_wait.h"
#include "grid/gridtools.h"
#include "settings/gridtools.h"

namespace {

// Id of the static box the table takes over; the grid is expected to take this id.
constexpr int kPlaceholder = 300;
// Positions count only shown columns: the heading record becomes the row labels and the hidden
// "Verdeckt" is left out, so "Wert" stands at position 2.
constexpr int kColOn = 0, kColName = 1, kColValue = 2;  // grid positions

struct Record {
  int on = 0;
  bool locked = false;  // its check box is read-only
  std::string name;
  int value = 0;
};

// A small channel-like table: cells are made from the records when drawn.
class RecordTable : public MyGrid {
 public:
  // The records vector is not owned; the fixture keeps it alive for the table's lifetime.
  RecordTable(wxWindow* notify, CGridColInfo* cols, std::vector<Record>* records)
      : MyGrid(notify, cols), m_records(records) {}

  // Every key OnEditKey was asked about, in order, including the ones it dropped.
  std::vector<UINT> editKeys;
  int fillResult = 0;
  // Arguments of the last OnCellDoubleClick; col and row stay -1 until one arrives.
  struct {
    int col = -1, row = -1;
    wxRect rect;
    wxPoint point;
  } doubleClick;

 protected:
  // Sets only the row count and the labels K1, K2, ...; cell contents come from OnFetchCell when
  // drawn, so a changed record shows without a refill.
  int FillGrid() override {
    if (fillResult < 0) return fillResult;
    SetRowCount(static_cast<int>(m_records->size()));
    for (int r = 0; r < GetRowCount(); ++r) SetCellText(-1, r, ("K" + std::to_string(r + 1)).c_str());
    return 0;
  }
  // The table's own item comes first; adding the copy and separator flags makes the base append a
  // separator and the shared items after it, the order the right-click test expects.
  void BuildContextMenu(int flags) override {
    m_pMenu->AppendMenu(MF_STRING, ID_GRID_ALL_OFF, "Alle Kanäle Aus");
    MyGrid::BuildContextMenu(flags | GRID_MENU_COPY | GRID_MENU_SEPARATOR);
  }
  // Negative col or row are heading cells, left alone. A locked record makes its check box
  // read-only, and a negative value paints the value cell red.
  void OnFetchCell(int col, int row, CUGCell* cell) override {
    if (row < 0 || col < 0) return;
    const Record& rec = (*m_records)[row];
    if (col == kColOn) {
      cell->SetCellType(UGCT_CHECKBOX);
      cell->SetCellTypeStyle(UGCT_CHECKBOXUSEALIGN | UGCT_CHECKBOX3DRECESS | UGCT_CHECKBOXCHECKMARK);
      cell->SetText(rec.on ? "1" : "0");
      if (rec.locked) cell->SetReadOnly(TRUE);
    } else if (col == kColName) {
      cell->SetText(rec.name.c_str());
    } else if (col == kColValue) {
      cell->SetText(std::to_string(rec.value).c_str());
      if (rec.value < 0) cell->SetBackColor(RGB(255, 0, 0));
    }
  }
  void OnCellDoubleClick(int col, int row, const wxRect& rect, const wxPoint& point, BOOL) override {
    doubleClick = {col, row, rect, point};
  }
  // Only the state the check box reports is copied into the record; other messages change nothing.
  int OnCellTypeEvent(int, int col, int row, int msg, int param) override {
    if (msg == UGCT_CHECKBOXSET && col == kColOn) (*m_records)[row].on = param;
    return 1;
  }
  // '#' answers 0 and is expected never to reach the editor; 'a' is rewritten to 'A' through the
  // pointer; every other key passes unchanged.
  int OnEditKey(int, int, wxWindow*, UINT* key) override {
    editKeys.push_back(*key);
    if (*key == '#') return 0;
    if (*key == 'a') *key = 'A';
    return 1;
  }
  // A cancel answers 1 without storing; empty text answers 0, which the editor test expects to
  // keep the editor open and the cursor on its cell.
  int OnEditEnd(int, int row, wxWindow*, LPCSTR text, BOOL cancelled) override {
    if (cancelled) return 1;
    if (text[0] == '\0') return 0;  // a name is needed
    (*m_records)[row].name = text;
    return 1;
  }
  // Only ID_GRID_ALL_OFF goes on to the cells, with scope 1 at the check-box column, so every row
  // is visited there; any other id answers 0 and ends the command.
  int PrepareCommand(UINT id, int* scope, int* col) override {
    if (id != ID_GRID_ALL_OFF) return 0;
    *scope = 1;
    *col = kColOn;
    return 1;
  }
  // Clears the flag of each visited row; a locked row's read-only box is skipped by the scan, so
  // its record keeps its flag.
  int ApplyToCell(UINT id, int, int row, CUGCell*) override {
    if (id != ID_GRID_ALL_OFF) return 0;
    (*m_records)[row].on = 0;
    return 1;
  }

 private:
  std::vector<Record>* m_records;
};

// Three records, the last locked, on five column records: the heading "Kanal" at width 60, then
// "Ein", "Name", a hidden "Verdeckt" and "Wert".
struct TableFixture : ::testing::Test {
  CGridColInfo cols;
  std::vector<Record> records{{1, false, "Ofen", 20}, {0, false, "Kessel", 30}, {1, true, "Rohr", 40}};
  wxFrame* frame = nullptr;
  RecordTable* table = nullptr;
  // Both stay false unless the menu command leaks past the table to the frame as wxID_EXIT or as a
  // close request.
  bool exitCommand = false;
  bool closeRequest = false;

  void SetUp() override {
    cols.AddColumn(1, 0, "Kanal", 60, TRUE);
    cols.AddColumn(0, 1, "Ein", 50, FALSE);
    cols.AddColumn(0, 2, "Name", 120, FALSE);
    cols.AddColumn(0, 3, "Verdeckt", 80, TRUE);
    cols.AddColumn(0, 4, "Wert", 80, TRUE);
    cols.SetVisibleById(3, FALSE);

    frame = new wxFrame(nullptr, wxID_ANY, "Tabelle", wxDefaultPosition, wxSize(600, 320));
    frame->Bind(wxEVT_MENU, [this](wxCommandEvent&) { exitCommand = true; }, wxID_EXIT);
    // The close is vetoed, so a leaked close leaves the frame shown, which the right-click test
    // checks.
    frame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
      closeRequest = true;
      e.Veto();
    });
    auto* panel = new wxPanel(frame);
    new wxStaticBox(panel, kPlaceholder, "", wxPoint(10, 10), wxSize(560, 250));
    table = new RecordTable(frame, &cols, &records);
    // A failed attach aborts SetUp before the frame is shown.
    ASSERT_TRUE(table->AttachToControl(panel, kPlaceholder));
    table->SetPaintEnabled(TRUE);
    table->UpdateTable();
    frame->Show();
    // wxYield lets the show and layout events run before any test measures positions.
    wxYield();
  }
  void TearDown() override {
    delete table;  // the table object first, the host after it
    frame->Destroy();
  }

  wxGrid* Grid() { return table->GetGridWindow(); }
  // One cell drawn on white into an image of the given size.
  wxImage RenderCell(int col, int row, wxSize size) {
    wxBitmap bmp(size);
    {
      // The DC lives in its own block so the bitmap is released from it before ConvertToImage
      // reads it.
      wxMemoryDC dc(bmp);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      // Style 0 leaves out the headers and grid lines, so the cell's own background starts at the
      // image's top-left corner.
      Grid()->Render(dc, wxPoint(0, 0), wxDefaultSize, wxGridCellCoords(row, col), wxGridCellCoords(row, col), 0);
    }
    return bmp.ConvertToImage();
  }
  // CellToRect gives unscrolled coordinates; CalcScrolledPosition turns them into the cell
  // window's coordinates, where mouse events are read.
  wxPoint CellCentre(int col, int row) {
    const wxRect r = Grid()->CellToRect(row, col);
    return Grid()->CalcScrolledPosition(r.GetPosition() + wxPoint(r.GetWidth() / 2, r.GetHeight() / 2));
  }
  // The event goes straight to the window's handler and is handled before this returns; m_leftDown
  // marks the button as held for presses and drags.
  static void Mouse(wxWindow* win, wxEventType type, const wxPoint& at, bool left = false) {
    wxMouseEvent ev(type);
    ev.SetPosition(at);
    ev.m_leftDown = left;
    ev.SetEventObject(win);
    win->GetEventHandler()->ProcessEvent(ev);
  }
  void Click(const wxPoint& at) {
    Mouse(Grid()->GetGridWindow(), wxEVT_LEFT_DOWN, at, true);
    Mouse(Grid()->GetGridWindow(), wxEVT_LEFT_UP, at);
  }
  // Drags from x to x + dx along a label window.
  static void Drag(wxWindow* win, int x, int y, int dx) {
    // The first motion lets the label window see the pointer over the border before the press; the
    // halfway step makes the drag arrive in two moves.
    Mouse(win, wxEVT_MOTION, wxPoint(x, y));
    Mouse(win, wxEVT_LEFT_DOWN, wxPoint(x, y), true);
    Mouse(win, wxEVT_MOTION, wxPoint(x + dx / 2, y), true);
    Mouse(win, wxEVT_MOTION, wxPoint(x + dx, y), true);
    Mouse(win, wxEVT_LEFT_UP, wxPoint(x + dx, y));
  }
  // Only plain characters below WXK_START get a Unicode character; special keys get WXK_NONE.
  static void Key(wxWindow* to, int code, wxEventType type = wxEVT_KEY_DOWN) {
    wxKeyEvent ev(type);
    ev.m_keyCode = code;
    ev.m_uniChar = code < WXK_START ? code : WXK_NONE;
    ev.SetEventObject(to);
    to->GetEventHandler()->ProcessEvent(ev);
  }
};

TEST_F(TableFixture, TakesThePlaceholderAndShowsTheColumnSet) {
  wxWindow* placeholder = nullptr;
  // The grid's parent holds the placeholder and the grid; the loop keeps whichever child is not
  // the grid.
  for (wxWindow* w : Grid()->GetParent()->GetChildren()) {
    if (w != Grid()) placeholder = w;
  }
  ASSERT_NE(placeholder, nullptr);
  EXPECT_FALSE(placeholder->IsShown());
  EXPECT_EQ(Grid()->GetRect(), placeholder->GetRect());
  EXPECT_EQ(Grid()->GetId(), kPlaceholder);

  // Three columns: the heading record is the row labels and the hidden record is left out; the row
  // label width 60 comes from the heading record.
  ASSERT_EQ(Grid()->GetNumberCols(), 3);
  ASSERT_EQ(Grid()->GetNumberRows(), 3);
  EXPECT_EQ(Grid()->GetColLabelValue(2), "Wert");
  EXPECT_EQ(Grid()->GetCornerLabelValue(), "Kanal");
  EXPECT_EQ(Grid()->GetRowLabelValue(1), "K2");
  EXPECT_EQ(Grid()->GetColSize(kColName), 120);
  EXPECT_EQ(Grid()->GetRowLabelSize(), 60);
  EXPECT_EQ(Grid()->GetDefaultRowSize(), 35);
}

TEST_F(TableFixture, CellsComeFromTheRecordsWhenDrawn) {
  records[1].value = -5;  // no refill: the next drawing shows it
  EXPECT_STREQ(table->GetCellText(kColValue, 1), "-5");
  const wxImage img = RenderCell(kColValue, 1, wxSize(200, 100));
  // Pixel (4,4) lies inside the cell, away from its edges.
  EXPECT_EQ(wxColour(img.GetRed(4, 4), img.GetGreen(4, 4), img.GetBlue(4, 4)), *wxRED);
}

// The current cell keeps its own colour under a frame: a status colour
// shows also where the cursor stands.
TEST_F(TableFixture, CurrentCellIsFramedNotFilled) {
  records[1].value = -5;
  table->GotoCell(kColValue, 1);
  const wxRect cell = Grid()->CellToRect(1, kColValue);
  const wxImage img = RenderCell(kColValue, 1, cell.GetSize());
  const auto at = [&img](int x, int y) { return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)); };
  // (6,6) lies inside the frame and keeps the red back colour; (1, mid-height) lies on the frame
  // itself.
  EXPECT_EQ(at(6, 6), *wxRED);
  EXPECT_EQ(at(1, cell.GetHeight() / 2), *wxBLACK);  // the frame in the cell's text colour
}

TEST_F(TableFixture, CheckBoxTogglesByClickInTheBoxAndBySpace) {
  // A click in the box of row 1 toggles it from 0 to 1 through OnCellTypeEvent.
  Click(CellCentre(kColOn, 1));
  EXPECT_EQ(records[1].on, 1);
  // A click in the cell beside the box only moves there.
  const wxRect r = Grid()->CellToRect(0, kColOn);
  Click(Grid()->CalcScrolledPosition(r.GetPosition() + wxPoint(3, 3)));
  EXPECT_EQ(records[0].on, 1);
  EXPECT_EQ(table->GetCurrentRow(), 0);
  Key(Grid()->GetGridWindow(), WXK_SPACE);
  EXPECT_EQ(records[0].on, 0);

  // A read-only check box stays as it is.
  Click(CellCentre(kColOn, 2));
  Key(Grid()->GetGridWindow(), WXK_SPACE);
  EXPECT_EQ(records[2].on, 1);
}

TEST_F(TableFixture, EditorFiltersKeysAndStaysOpenWhileTheTextIsRefused) {
  table->GotoCell(kColName, 1);
  // 0 means the editor opened; its text comes from the record through OnFetchCell.
  ASSERT_EQ(table->BeginCellEdit(), 0);
  auto* editor = dynamic_cast<wxTextCtrl*>(table->GetEditWindow());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetValue(), "Kessel");

  // ChangeValue sets the text without sending text events, so only the keys below go through
  // OnEditKey.
  editor->ChangeValue("");
  Key(editor, '#', wxEVT_CHAR);  // dropped by the table
  Key(editor, 'a', wxEVT_CHAR);  // changed by the table
  EXPECT_EQ(table->editKeys, (std::vector<UINT>{'#', 'a'}));
  EXPECT_EQ(editor->GetValue(), "A");

  editor->ChangeValue("");
  // Return with empty text makes OnEditEnd answer 0, so the edit goes on.
  Key(editor, WXK_RETURN);
  EXPECT_TRUE(table->IsEditing());
  table->GotoCell(kColName, 0);  // leaving the cell is refused as well
  EXPECT_TRUE(table->IsEditing());
  EXPECT_EQ(table->GetCurrentRow(), 1);

  editor->ChangeValue(L"Kühler");
  Key(editor, WXK_RETURN);
  EXPECT_FALSE(table->IsEditing());
  EXPECT_EQ(records[1].name, "K\xFChler");

  // Escape cancels: nothing is stored.
  table->BeginCellEditWithKey('z');
  ASSERT_TRUE(table->IsEditing());
  Key(table->GetEditWindow(), WXK_ESCAPE);
  EXPECT_FALSE(table->IsEditing());
  EXPECT_EQ(records[1].name, "K\xFChler");
}

// Far down a long table: the editor lies over its cell, a click hits the
// check box where it shows, a double click names the cell where it shows.
TEST_F(TableFixture, ScrolledCellsAreMetWhereTheyShow) {
  // Forty rows make the table scroll once row 30 becomes the current cell.
  records.resize(40, Record{0, false, "x", 0});
  table->UpdateTable();
  table->GotoCell(kColName, 30);
  // The scroll is applied during the yield, so the view start is checked after it.
  wxYield();
  ASSERT_GT(Grid()->GetViewStart().y, 0);
  // A cell's rectangle in the cell window's scrolled coordinates, where the editor and the mouse
  // meet it.
  const auto shown = [this](int col, int row) {
    wxRect r = Grid()->CellToRect(row, col);
    r.SetPosition(Grid()->CalcScrolledPosition(r.GetPosition()));
    return r;
  };

  ASSERT_EQ(table->BeginCellEdit(), 0);
  EXPECT_EQ(table->GetEditWindow()->GetRect(), shown(kColName, 30));
  table->EndCellEdit(TRUE);

  // Row 31 starts at 0, so a toggle shows as 1 only if the click was mapped through the scroll
  // offset.
  Click(CellCentre(kColOn, 31));
  EXPECT_EQ(records[31].on, 1);

  Mouse(Grid()->GetGridWindow(), wxEVT_LEFT_DCLICK, CellCentre(kColValue, 32), true);
  EXPECT_EQ(table->doubleClick.row, 32);
  EXPECT_EQ(table->doubleClick.rect, shown(kColValue, 32));
  EXPECT_EQ(table->doubleClick.point, CellCentre(kColValue, 32));
}

// The presenter stands in for the pop-up: it records the items shown and returns the id to run, as
// the real menu would.
TEST_F(TableFixture, RightClickMenuCommandNeverReachesStockHandlers) {
  std::vector<UINT> shown;
  table->SetMenuPresenter([&](const CUGMenu& menu, const wxPoint&) {
    for (const auto& item : menu.Items()) shown.push_back(item.separator ? 0 : item.id);
    return ID_GRID_ALL_OFF;  // 5006, the number of wxID_EXIT
  });
  const wxPoint at = CellCentre(kColName, 1);
  Mouse(Grid()->GetGridWindow(), wxEVT_RIGHT_DOWN, at);
  Mouse(Grid()->GetGridWindow(), wxEVT_RIGHT_UP, at);
  wxYield();

  // The table's own item first, the separator its added flag asks for, then the shared items.
  EXPECT_EQ(shown, (std::vector<UINT>{ID_GRID_ALL_OFF, 0, ID_GRID_COPY, ID_GRID_PASTE, 0, ID_GRID_FILL_COLUMN, 0,
                                      ID_GRID_UPDATE}));
  // ALL_OFF cleared rows 0 and 1 through the command framework.
  EXPECT_EQ(records[0].on, 0);
  EXPECT_EQ(records[1].on, 0);
  EXPECT_EQ(records[2].on, 1);  // read-only: skipped
  // Both flags false and the frame still shown mean the chosen id went to the table and not to the
  // frame's handlers.
  EXPECT_FALSE(exitCommand);
  EXPECT_FALSE(closeRequest);
  EXPECT_TRUE(frame->IsShown());

  // After a failed fill the right click shows no menu.
  shown.clear();
  // A failed fill locks the table, so the right click after it opens nothing.
  table->fillResult = -1;
  table->UpdateTable();
  Mouse(Grid()->GetGridWindow(), wxEVT_RIGHT_DOWN, wxPoint(5, 5));
  EXPECT_TRUE(shown.empty());
}

// An empty table has no cell to click: the blank area opens the menu, or a
// table could never get its first row through it.
TEST_F(TableFixture, RightClickOnTheBlankAreaOpensTheMenu) {
  int shown = 0;
  table->SetMenuPresenter([&](const CUGMenu&, const wxPoint&) -> UINT {
    ++shown;
    return 0;
  });
  wxWindow* cells = Grid()->GetGridWindow();
  // Near the bottom of the cell window, below the three 35-pixel rows, where no cell lies.
  const wxPoint below(CellCentre(kColName, 0).x, cells->GetClientSize().y - 5);
  Mouse(cells, wxEVT_RIGHT_DOWN, below);
  EXPECT_EQ(shown, 1);

  records.clear();
  table->UpdateTable();
  ASSERT_EQ(table->GetRowCount(), 0);
  // With no rows any point in the cell window is blank, and the menu still opens.
  Mouse(cells, wxEVT_RIGHT_DOWN, wxPoint(20, 20));
  EXPECT_EQ(shown, 2);
}

// The wx pop-up itself: its first item (5006) chosen with the keys, each
// key once the menu shows what the one before did.
TEST_F(TableFixture, PopupChoiceComesBackToTheTable) {
  // The menu takes the keyboard only over a window on the screen; an item
  // under the pointer would be highlighted before the keys come.
  ASSERT_TRUE(ShownWithKeyboard(frame));
  wxUIActionSimulator sim;
  // The pointer goes to the screen's bottom-right corner and the test waits until it is there, so
  // no menu item lies under it.
  const wxPoint away(wxGetDisplaySize().x - 1, wxGetDisplaySize().y - 1);
  sim.MouseMove(away);
  ASSERT_TRUE(YieldUntil([&] { return wxGetMousePosition() == away; }));
  bool open = false;
  int highlighted = wxID_NONE;
  // Keys that went astray would leave the test inside the menu.
  MenuHangBound bound;
  // Skip lets wx go on with its own handling after each flag is set.
  Grid()->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
    open = true;
    bound.Opened(e.GetMenu());
    e.Skip();
  });
  Grid()->Bind(wxEVT_MENU_CLOSE, [&](wxMenuEvent& e) {
    bound.Closed();
    e.Skip();
  });
  Grid()->Bind(wxEVT_MENU_HIGHLIGHT, [&](wxMenuEvent& e) {
    highlighted = e.GetMenuId();
    e.Skip();
  });
  wxTimer keys;
  int sent = 0;
  // Each tick sends at most one key: Down only once the menu is open, Return only once an item
  // reports a highlight.
  keys.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!open) return;
    if (sent == 0) {
      sim.Char(WXK_DOWN);  // selects the first item
      ++sent;
    } else if (sent == 1 && highlighted != wxID_NONE) {
      sim.Char(WXK_RETURN);
      ++sent;
    }
  });
  keys.Start(10);
  // ShowContextMenu returns only after the pop-up closes; the timer keeps firing inside the menu's
  // own loop.
  const UINT chosen = table->ShowContextMenu(kColName, 1, CellCentre(kColName, 1));
  keys.Stop();
  EXPECT_FALSE(bound.ClosedHere()) << "the keys did not reach the menu";
  EXPECT_TRUE(open);
  EXPECT_EQ(sent, 2);
  EXPECT_EQ(chosen, ID_GRID_ALL_OFF);
  EXPECT_EQ(records[0].on, 0);
  EXPECT_FALSE(exitCommand);
  EXPECT_FALSE(closeRequest);
}

TEST_F(TableFixture, DraggedBordersReachTheColumnSet) {
  wxWindow* colLabels = Grid()->GetGridColLabelWindow();
  const wxRect cell = Grid()->CellToRect(0, kColName);
  // The right border of "Name" in unscrolled coordinates; nothing is scrolled here, so it is also
  // the label window position.
  const int border = cell.GetLeft() + Grid()->GetColSize(kColName);
  // Dragging the border by 30 makes "Name" 120 + 30 = 150 wide.
  Drag(colLabels, border, colLabels->GetClientSize().y / 2, 30);
  EXPECT_EQ(Grid()->GetColSize(kColName), 150);
  EXPECT_EQ(cols.GetWidth(1), 150);  // record "Name"
  // Record 3 is "Wert", the next shown column; the hidden record 2 stands between them and neither
  // changes.
  EXPECT_EQ(cols.GetWidth(3), 80);   // record "Wert" at the next position

  wxWindow* rowLabels = Grid()->GetGridRowLabelWindow();
  // The drag starts one pixel inside the 60-pixel row labels and ends at 59 + 31 = 90, the width
  // expected.
  Drag(rowLabels, Grid()->GetRowLabelSize() - 1, 10, 31);
  EXPECT_EQ(cols.GetWidth(-1), 90);
  EXPECT_EQ(table->GetRowHeadingWidth(), 90);
  EXPECT_EQ(Grid()->GetRowLabelSize(), 90);
}

// A real Escape from the simulator must end the edit as a cancel without also closing the dialog
// through its Cancel button.
TEST(TableInDialog, EscapeCancelsTheEditAndLeavesTheDialogOpen) {
  CGridColInfo cols;
  cols.AddColumn(0, 1, "Ein", 50, FALSE);
  cols.AddColumn(0, 2, "Name", 120, FALSE);
  std::vector<Record> records{{0, false, "Ofen", 0}};
  auto* dlg = new wxDialog(nullptr, wxID_ANY, "Spalten", wxDefaultPosition, wxSize(400, 260));
  new wxButton(dlg, wxID_CANCEL, "Abbrechen", wxPoint(300, 215));
  RecordTable table(dlg, &cols, &records);
  ASSERT_TRUE(table.CreateGrid(dlg, wxRect(5, 5, 380, 200)));
  table.UpdateTable();
  ASSERT_TRUE(ShownWithKeyboard(dlg));
  table.GotoCell(kColName, 0);
  ASSERT_EQ(table.BeginCellEditWithKey('x'), 0);
  // The key is sent only once the editor has the focus, or it would go elsewhere.
  ASSERT_TRUE(YieldUntil([&] { return wxWindow::FindFocus() == table.GetEditWindow(); }));
  KeyReleases escapes(WXK_ESCAPE);
  wxUIActionSimulator().Char(WXK_ESCAPE);
  // Waiting for the key's release shows the key arrived before the results are checked.
  ASSERT_TRUE(YieldUntil([&] { return escapes.count() > 0; })) << "the key did not arrive";
  EXPECT_FALSE(table.IsEditing());
  EXPECT_TRUE(dlg->IsShown());
  EXPECT_EQ(records[0].name, "Ofen");
  dlg->Destroy();
}

// Tab walks the cells and leaves the table after its last one, Shift+Tab
// before its first; Ctrl+Tab leaves it from any cell.
TEST(TableInDialog, TabLeavesTheTableAtItsEnds) {
  CGridColInfo cols;
  cols.AddColumn(0, 1, "Ein", 50, FALSE);
  cols.AddColumn(0, 2, "Name", 120, FALSE);
  std::vector<Record> records{{0, false, "Ofen", 0}, {0, false, "Rohr", 0}};
  auto* dlg = new wxDialog(nullptr, wxID_ANY, "Tabelle", wxDefaultPosition, wxSize(400, 300));
  auto* before = new wxButton(dlg, wxID_ANY, "Vorher", wxPoint(5, 5));
  RecordTable table(dlg, &cols, &records);
  ASSERT_TRUE(table.CreateGrid(dlg, wxRect(5, 40, 380, 150)));
  auto* after = new wxButton(dlg, wxID_ANY, "Nachher", wxPoint(5, 200));
  // The grid follows "Vorher" in tab order, and "Nachher", created after it, follows the grid.
  table.GetGridWindow()->MoveAfterInTabOrder(before);
  table.UpdateTable();
  ASSERT_TRUE(ShownWithKeyboard(dlg));
  KeyReleases tabs(WXK_TAB);
  // Tab moves right and wraps to the next row; from the last cell (1,1) it leaves to "Nachher";
  // Shift+Tab at (0,0) leaves to "Vorher"; Ctrl+Tab leaves from any cell, forward or back with
  // Shift, without moving the cursor.
  const struct {
    int col, row;
    int modifiers;
    wxWindow* focus;  // nullptr: still in the table
    int toCol, toRow;
  } cases[] = {
      {0, 0, wxMOD_NONE, nullptr, 1, 0},     {1, 0, wxMOD_NONE, nullptr, 0, 1},
      {1, 1, wxMOD_NONE, after, 1, 1},       {0, 1, wxMOD_SHIFT, nullptr, 1, 0},
      {0, 0, wxMOD_SHIFT, before, 0, 0},     {0, 0, wxMOD_CONTROL, after, 0, 0},
      {1, 1, wxMOD_CONTROL | wxMOD_SHIFT, before, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.col << "," << c.row << " mods " << c.modifiers);
    // The focus is put back each round, since the previous case may have moved it out of the
    // table.
    table.GetGridWindow()->SetFocus();
    table.GotoCell(c.col, c.row);
    ASSERT_TRUE(YieldUntil([&] { return wxGetTopLevelParent(wxWindow::FindFocus()) == dlg; }));
    // The release count taken before the key makes the wait below pass only for this case's key.
    const int released = tabs.count();
    wxUIActionSimulator().Char(WXK_TAB, c.modifiers);
    ASSERT_TRUE(YieldUntil([&] { return tabs.count() > released; })) << "the key did not arrive";
    wxWindow* focus = wxWindow::FindFocus();
    if (c.focus != nullptr) {
      EXPECT_EQ(focus, c.focus);
    } else {
      EXPECT_EQ(wxGetTopLevelParent(focus), dlg);
      EXPECT_NE(focus, before);
      EXPECT_NE(focus, after);
    }
    EXPECT_EQ(table.GetCurrentColumn(), c.toCol);
    EXPECT_EQ(table.GetCurrentRow(), c.toRow);
  }
  dlg->Destroy();
}

TEST(TableLifetime, HostMayGoBeforeTheTable) {
  CGridColInfo cols;
  cols.AddColumn(0, 1, "A", 50, FALSE);
  std::vector<Record> records(2);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "x");
  RecordTable table(frame, &cols, &records);
  ASSERT_TRUE(table.CreateGrid(frame, wxRect(0, 0, 200, 100)));
  // GetGridWindow is then expected to be null, and RepaintAll is called with no window at all; the
  // test passes if it returns.
  delete frame;  // destroys the grid window with it
  EXPECT_EQ(table.GetGridWindow(), nullptr);
  table.RepaintAll();
}

}  // namespace

