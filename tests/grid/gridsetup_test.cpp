#include "grid/gridsetup.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "app_windows/window_wait.h"
#include "grid/wxtext.h"

#include "resources/tmpl_gridsetup.h"
#include "support/scripted_msgbox.h"

namespace {

constexpr int kCols = 13;
constexpr int kHidden[] = {3, 6, 9, 12};  // ids of the hidden columns
constexpr int kFixedId = 1;
constexpr int kEin = 1;  // grid column of "Ein"

// A table's column set: 13 columns, the first fixed, four hidden.
void MakeSet(CGridColInfo& set) {
  set.SetName("GRID_RESULT");
  set.AddColumn(1, 0, "Nr", 40, TRUE);
  for (int id = 1; id <= kCols; ++id) {
    set.AddColumn(0, id, ("Wert " + std::to_string(id)).c_str(), 60 + id, TRUE);
  }
  set.SetFixedById(kFixedId, TRUE);
  for (int id : kHidden) set.SetVisibleById(id, FALSE);
  set.Renumber();
}

std::vector<int> Visibility(const CGridColInfo& set) {
  std::vector<int> v;
  for (int i = 0; i < set.GetCount(); ++i) v.push_back(set.IsVisible(i));
  return v;
}

class GridSetupDialog : public ::testing::Test {
 protected:
  void SetUp() override { MakeSet(target_); }
  void TearDown() override {
    if (dlg_ != nullptr) dlg_->Destroy();
  }

  CGridSetup* Open(LPCSTR name = "Tabelle Setup Ergebnis") {
    dlg_ = new CDlgGridSetup(nullptr);
    dlg_->SetTarget(&target_, name);
    dlg_->Initialize();
    dlg_->Show();
    dlg_->SetReturnCode(0);
    return dlg_->GetGrid();
  }

  void Press(int id) {
    wxCommandEvent click(wxEVT_BUTTON, WxIdOf(id));
    wxWindow* button = dlg_->Item(id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
  }

  // Chooses a context-menu item as a right click on (col, row) would.
  static void Choose(CGridSetup* grid, int col, int row, UINT id) {
    grid->SetMenuPresenter([id](const CUGMenu&, const wxPoint&) { return id; });
    grid->ShowContextMenu(col, row, wxPoint(5, 5));
  }

  CGridColInfo target_;
  CDlgGridSetup* dlg_ = nullptr;
};

TEST_F(GridSetupDialog, OneRowPerRecordHiddenOnesShowZero) {
  CGridSetup* grid = Open(nullptr);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(dlg_->GetItemText(IDC_SETUP_NAME), "Unbekannt");
  ASSERT_EQ(grid->GetColumnCount(), 4);
  ASSERT_EQ(grid->GetRowCount(), kCols);
  const char* headings[] = {"Label", "Ein", "Breite", "Position"};
  for (int c = 0; c < 4; ++c) EXPECT_STREQ(grid->GetCellText(c, -1), headings[c]);
  EXPECT_STREQ(grid->GetCellText(-1, -1), "Spalte");

  for (int r = 0; r < kCols; ++r) {
    const int id = r + 1;
    const bool hidden = id % 3 == 0;
    EXPECT_EQ(grid->GetCellText(-1, r), std::to_string(r + 1));
    EXPECT_EQ(grid->GetCellText(0, r), "Wert " + std::to_string(id));
    EXPECT_STREQ(grid->GetCellText(kEin, r), hidden ? "0" : "1") << "row " << r;
    EXPECT_EQ(grid->GetCellText(2, r), std::to_string(60 + id));
    CUGCell cell;
    grid->GetDisplayCell(kEin, r, &cell);
    EXPECT_EQ(cell.GetCellType(), UGCT_CHECKBOX);
    EXPECT_FALSE(cell.IsReadOnly());
    grid->GetDisplayCell(0, r, &cell);
    EXPECT_TRUE(cell.IsReadOnly());
  }

  std::vector<UINT> ids;
  for (const CUGMenu::Item& item : grid->GetContextMenu()->Items()) ids.push_back(item.separator ? 0 : item.id);
  EXPECT_EQ(ids, (std::vector<UINT>{5007, 5008, 0, 5009, 5010, 0, 5000}));
}

TEST_F(GridSetupDialog, UntickThenOkWritesTheTargetCancelLeavesIt) {
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    MakeSet(target_ = CGridColInfo());
    const std::vector<int> before = Visibility(target_);
    CGridSetup* grid = Open();
    ASSERT_TRUE(grid->ToggleCheckBox(kEin, 1));  // "Wert 2" off
    EXPECT_STREQ(grid->GetCellText(kEin, 1), "0");
    EXPECT_EQ(Visibility(target_), before);  // only the working copy changed so far

    Press(ok ? 1 : 2);
    EXPECT_EQ(dlg_->GetReturnCode(), ok ? kIdOk : kIdCancel);
    if (!ok) {
      EXPECT_EQ(Visibility(target_), before);
    } else {
      EXPECT_FALSE(target_.IsVisible(1));
      EXPECT_STREQ(target_.GetName(), "GRID_RESULT");
      // Rebuilt by the caller: one column fewer, the later ones move up.
      EXPECT_EQ(target_.Renumber(), kCols - 4 - 1);
      EXPECT_EQ(target_.GetIdAtPos(1), 4);
    }
    dlg_->Destroy();
    dlg_ = nullptr;
  }
}

TEST_F(GridSetupDialog, DefaultRestoresWidthsAndVisibility) {
  target_.SetWidthById(2, 200);
  CGridSetup* grid = Open();
  EXPECT_STREQ(grid->GetCellText(2, 1), "200");
  Press(IDC_DEFAULT);
  for (int r = 0; r < kCols; ++r) EXPECT_STREQ(grid->GetCellText(kEin, r), "1") << "row " << r;
  EXPECT_EQ(grid->GetCellText(2, 1), std::to_string(62));
  EXPECT_FALSE(target_.IsVisible(2));  // not before OK

  Press(1);
  EXPECT_EQ(Visibility(target_), std::vector<int>(kCols, 1));
  EXPECT_EQ(target_.GetWidth(1), 62);
}

// The title column fits the widest title of the set, which need not be
// the one with the most characters.
TEST_F(GridSetupDialog, TitleColumnShowsTheWidestTitleWhole) {
  const char* wide = "WWWWWWWWWWWWWWWW";
  target_.GetCol(1)->SetTitle(wide);
  target_.GetCol(2)->SetTitle("iiiiiiiiiiiiiiiiiii");
  wxGrid* grid = Open()->GetGridWindow();
  wxClientDC dc(grid);
  dc.SetFont(grid->GetDefaultCellFont());
  EXPECT_GE(grid->GetColSize(0), dc.GetTextExtent(wide).GetWidth() + 6);
}

TEST_F(GridSetupDialog, FixedColumnStaysShown) {
  CGridSetup* grid = Open();
  ScriptedMessageBoxes boxes;
  grid->ToggleCheckBox(kEin, 0);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "Disable f\xFCr Spalte gesperrt!");
  EXPECT_EQ(boxes.last().type & MB_TYPEMASK, MB_OK);
  EXPECT_STREQ(grid->GetCellText(kEin, 0), "1");
  EXPECT_TRUE(dlg_->GetWorkCols().IsVisible(0));
}

TEST_F(GridSetupDialog, FillingAZeroHidesAllButTheFixedColumn) {
  CGridSetup* grid = Open();
  ScriptedMessageBoxes boxes;
  // A copied "Label" cell pastes nowhere: that column is read-only.
  grid->GotoCell(0, 1);
  Choose(grid, 0, 1, 5009);
  EXPECT_EQ(grid->GetCellText(0, 0), std::string("Wert 1"));

  grid->GotoCell(kEin, 2);  // a hidden column: "0"
  Choose(grid, kEin, 2, 5009);
  std::vector<int> expected(kCols, 0);
  expected[0] = 1;
  EXPECT_EQ(Visibility(dlg_->GetWorkCols()), expected);
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_STREQ(grid->GetCellText(kEin, 1), "0");
}

// Tool tips tell what the columns do.
class ToolTipProbe : public CGridSetup {
 public:
  using CGridSetup::CGridSetup;
  using CGridSetup::OnCellToolTip;
};

TEST(GridSetupTable, ToolTips) {
  CGridColInfo meta;
  DefineGridSetupColumns(meta);
  meta.Renumber();
  ToolTipProbe probe(nullptr, &meta, nullptr);
  std::string text;
  EXPECT_EQ(probe.OnCellToolTip(kEin, 0, 0, &text), 1);
  EXPECT_EQ(text, "Spalte Ein/Aus");
  for (int col : {-1, 0, 2, 3}) {
    EXPECT_EQ(probe.OnCellToolTip(col, 0, 0, &text), 1);
    EXPECT_EQ(text, "Rechte Maustaste \xF6" "ffnet Men\xFC");
  }
  ToolTipProbe none(nullptr, nullptr, nullptr);
  EXPECT_EQ(none.OnCellToolTip(0, 0, 0, &text), 0);
}

}  // namespace

namespace {

void MouseAt(wxWindow* win, wxEventType type, const wxPoint& at) {
  wxMouseEvent ev(type);
  ev.SetPosition(at);
  ev.SetEventObject(win);
  win->GetEventHandler()->ProcessEvent(ev);
}

// What the table's tip reads after the mouse moved to (x, y) of one of its
// windows and rested there.
std::wstring TipAfterMove(CGridSetup* table, wxWindow* win, int x, int y) {
  MouseAt(win, wxEVT_MOTION, wxPoint(x, y));
  table->ShowRestingToolTip();
  return ToWx(table->GetToolTipText()).ToStdWstring();
}

}  // namespace

// Resting on a row heading or a column heading shows a tip as on a cell.
TEST_F(GridSetupDialog, HeadingsHaveToolTipsToo) {
  CGridSetup* table = Open();
  wxGrid* grid = table->GetGridWindow();
  const int rowY = grid->GetRowSize(0) + grid->GetRowSize(1) / 2;
  EXPECT_EQ(TipAfterMove(table, grid->GetGridRowLabelWindow(), 10, rowY), L"Rechte Maustaste öffnet Menü");
  const wxRect ein = grid->CellToRect(0, kEin);
  EXPECT_EQ(TipAfterMove(table, grid->GetGridColLabelWindow(), ein.GetLeft() + ein.GetWidth() / 2, 5),
            L"Spalte Ein/Aus");
  const wxPoint cell = grid->CalcScrolledPosition(ein.GetPosition() + wxPoint(5, 5));
  EXPECT_EQ(TipAfterMove(table, grid->GetGridWindow(), cell.x, cell.y), L"Spalte Ein/Aus");
}

// A tip never lies over the table, and it goes when the pointer leaves its
// cell or clicks.
TEST_F(GridSetupDialog, ToolTipStaysOffTheCellsAndGoesWithThePointer) {
  CGridSetup* table = Open();
  wxGrid* grid = table->GetGridWindow();
  wxWindow* cells = grid->GetGridWindow();
  const wxPoint box1 = table->GetCheckBoxRect(kEin, 1).GetPosition() + wxPoint(2, 2);
  const wxPoint box2 = table->GetCheckBoxRect(kEin, 2).GetPosition() + wxPoint(2, 2);
  ASSERT_EQ(TipAfterMove(table, cells, box1.x, box1.y), L"Spalte Ein/Aus");
  ASSERT_NE(table->GetToolTipWindow(), nullptr);
  EXPECT_FALSE(table->GetToolTipWindow()->GetScreenRect().Intersects(grid->GetScreenRect()));

  MouseAt(cells, wxEVT_LEAVE_WINDOW, box1);
  EXPECT_EQ(table->GetToolTipWindow(), nullptr);

  // The next cell's tip replaces it at once; a click takes it away until
  // the pointer reaches another cell.
  ASSERT_EQ(TipAfterMove(table, cells, box1.x, box1.y), L"Spalte Ein/Aus");
  MouseAt(cells, wxEVT_MOTION, box2);
  EXPECT_EQ(table->GetToolTipWindow(), nullptr);
  table->ShowRestingToolTip();
  ASSERT_NE(table->GetToolTipWindow(), nullptr);
  MouseAt(cells, wxEVT_LEFT_DOWN, box2);
  MouseAt(cells, wxEVT_LEFT_UP, box2);
  EXPECT_EQ(table->GetToolTipWindow(), nullptr);
  table->ShowRestingToolTip();
  EXPECT_EQ(table->GetToolTipWindow(), nullptr);
}

// The pointer of the desktop ticks two boxes one after the other, each
// time after its tip came up: both clicks reach their box.
TEST_F(GridSetupDialog, ClickRightAfterAnotherIsTaken) {
  CGridSetup* table = Open();
  ASSERT_TRUE(ShownWithKeyboard(dlg_));
  wxWindow* cells = table->GetGridWindow()->GetGridWindow();
  wxPoint pointer(-1, -1);  // where the cells last saw the pointer, on the screen
  cells->Bind(wxEVT_MOTION, [&](wxMouseEvent& e) {
    pointer = cells->ClientToScreen(e.GetPosition());
    e.Skip();
  });
  const std::vector<int> before = Visibility(dlg_->GetWorkCols());
  wxUIActionSimulator sim;
  for (int row : {1, 2}) {
    SCOPED_TRACE(row);
    const wxRect box = table->GetCheckBoxRect(kEin, row);
    const wxPoint at = cells->ClientToScreen(box.GetPosition() + wxPoint(box.GetWidth() / 2, box.GetHeight() / 2));
    sim.MouseMove(at);
    ASSERT_TRUE(YieldUntil([&] { return pointer == at; })) << "the pointer's move did not arrive";
    table->ShowRestingToolTip();  // as the pointer resting there brings it
    ASSERT_NE(table->GetToolTipWindow(), nullptr);
    sim.MouseClick();
    EXPECT_TRUE(YieldUntil([&] { return Visibility(dlg_->GetWorkCols())[row] != before[row]; }))
        << "the click did not reach the box";
  }
  const std::vector<int> after = Visibility(dlg_->GetWorkCols());
  EXPECT_NE(after[1], before[1]);
  EXPECT_NE(after[2], before[2]);
}
