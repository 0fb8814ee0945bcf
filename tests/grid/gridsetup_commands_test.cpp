// The column-setup table's context menu on its own: "Tabelle Update" and
// the paste of a copied cell.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <string>
#include <utility>
#include <vector>

#include "grid/gridsetup.h"
#include "grid/gridtools.h"
#include "support/scripted_msgbox.h"

namespace {

constexpr int kLabel = 0, kEin = 1, kWidth = 2, kPosition = 3;  // grid columns of the dialog's table
constexpr int kRows = 8;

// Eight columns "Wert 1" to "Wert 8" of widths 61 to 68; the first is fixed,
// the third and the sixth are hidden.
void MakeSet(CGridColInfo& set) {
  set.SetName("GRID_START");
  set.AddColumn(1, 0, "Nr", 40, TRUE);
  for (int id = 1; id <= kRows; ++id) set.AddColumn(0, id, ("Wert " + std::to_string(id)).c_str(), 60 + id, TRUE);
  set.SetFixedById(1, TRUE);
  set.SetVisibleById(3, FALSE);
  set.SetVisibleById(6, FALSE);
  set.Renumber();
}

// "1" or "0" per record, in row order.
std::string Visibility(const CGridColInfo& set) {
  std::string v;
  for (int i = 0; i < set.GetCount(); ++i) v += set.IsVisible(i) ? '1' : '0';
  return v;
}

std::string Titles(const CGridColInfo& set) {
  std::string t;
  for (int i = 0; i < set.GetCount(); ++i) t += std::string(i > 0 ? "," : "") + set.GetTitle(i);
  return t;
}

// Chooses a context-menu item as a right click on (col, row) does.
void Choose(CGridSetup* grid, int col, int row, UINT id) {
  grid->SetMenuPresenter([id](const CUGMenu&, const wxPoint&) { return id; });
  grid->ShowContextMenu(col, row, wxPoint(5, 5));
}

struct Block {
  int col1, row1, col2, row2;
};

class GridSetupCommands : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }
  void TearDown() override { Close(); }

  void Open() {
    target_ = CGridColInfo();
    MakeSet(target_);
    dlg_ = new CDlgGridSetup(nullptr);
    dlg_->SetTarget(&target_, "Tabelle Setup Start");
    dlg_->Initialize();
    dlg_->Show();
    dlg_->SetReturnCode(0);
    grid_ = dlg_->GetGrid();
    ASSERT_NE(grid_, nullptr);
    ASSERT_EQ(grid_->GetRowCount(), kRows);
  }
  void Close() {
    if (dlg_ != nullptr) dlg_->Destroy();
    dlg_ = nullptr;
  }

  // Copies the cell as the menu's "Inhalt der Zelle Kopieren" does.
  void Copy(int col, int row) {
    ASSERT_EQ(grid_->GotoCell(col, row), 0);
    Choose(grid_, col, row, ID_GRID_COPY);
  }
  void Select(const std::vector<Block>& blocks) {
    grid_->ClearSelection();
    for (const Block& b : blocks) ASSERT_EQ(grid_->SelectRange(b.col1, b.row1, b.col2, b.row2), 0);
  }

  CGridColInfo target_;
  CDlgGridSetup* dlg_ = nullptr;
  CGridSetup* grid_ = nullptr;
};

// "Tabelle Update" shows the working copy anew: the changes made so far
// stay, the caller's set is untouched, the marked cells are unmarked, and
// the dialog is told.
TEST_F(GridSetupCommands, TableUpdateRedisplaysTheWorkingCopy) {
  std::vector<std::pair<int, long>> notices;
  dlg_->Bind(EVT_GRIDSETUP_UPDATED, [&](wxCommandEvent& e) { notices.emplace_back(e.GetInt(), e.GetExtraLong()); });
  ASSERT_TRUE(grid_->ToggleCheckBox(kEin, 1));  // "Wert 2" off
  ASSERT_EQ(grid_->GotoCell(kEin, 0), 0);
  Select({{kLabel, 2, kPosition, 4}});
  ASSERT_TRUE(grid_->IsCellSelected(kWidth, 3));

  Choose(grid_, kWidth, 3, ID_GRID_UPDATE);
  wxTheApp->ProcessPendingEvents();

  EXPECT_EQ(notices, (std::vector<std::pair<int, long>>{{2, 1}}));
  ASSERT_EQ(grid_->GetRowCount(), kRows);
  const std::string shown = "10011011";
  for (int r = 0; r < kRows; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(grid_->GetCellText(-1, r), std::to_string(r + 1));
    EXPECT_EQ(grid_->GetCellText(kLabel, r), "Wert " + std::to_string(r + 1));
    EXPECT_EQ(grid_->GetCellText(kEin, r), std::string(1, shown[r]));
    EXPECT_EQ(grid_->GetCellText(kWidth, r), std::to_string(61 + r));
    for (int c = kLabel; c <= kPosition && r >= 2 && r <= 4; ++c) EXPECT_FALSE(grid_->IsCellSelected(c, r)) << c;
  }
  EXPECT_EQ(Visibility(dlg_->GetWorkCols()), shown);
  EXPECT_EQ(Visibility(target_), "11011011");
  EXPECT_TRUE(grid_->IsContextMenuEnabled());
  EXPECT_TRUE(dlg_->IsShown());
  EXPECT_EQ(dlg_->GetReturnCode(), 0);

  // OK still hands over what was changed before the update.
  wxCommandEvent ok(wxEVT_BUTTON, WxIdOf(1));
  dlg_->Item(1)->GetEventHandler()->ProcessEvent(ok);
  EXPECT_EQ(Visibility(target_), shown);
}

// A paste writes the copied cell into the marked cells of its column that
// may change; every other cell, and the fixed column, stay as they were.
TEST_F(GridSetupCommands, PasteGoesIntoTheMarkedCellsOfTheCopiedColumn) {
  struct Case {
    const char* name;
    int copyCol, copyRow;  // -1: nothing copied
    std::vector<Block> marked;
    const char* visibility;  // of the working copy afterwards; before "11011011"
  };
  const Case cases[] = {
      {"a 0 into marked cells, the fixed one among them", kEin, 2, {{kLabel, 0, kEin, 4}}, "10000011"},
      {"a 1 into two blocks", kEin, 0, {{kEin, 2, kEin, 2}, {kEin, 5, kEin, 5}}, "11111111"},
      {"cells not marked stay", kEin, 2, {{kEin, 6, kEin, 6}}, "11011001"},
      {"marked cells of other columns stay", kEin, 2, {{kLabel, 1, kLabel, 4}, {kWidth, 1, kPosition, 4}}, "11011011"},
      {"a copied label pastes nowhere", kLabel, 1, {{kLabel, 0, kPosition, kRows - 1}}, "11011011"},
      {"nothing copied", -1, -1, {{kLabel, 0, kPosition, kRows - 1}}, "11011011"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Close();
    Open();
    ScriptedMessageBoxes boxes;
    const std::string titles = Titles(dlg_->GetWorkCols());
    if (c.copyCol >= 0) Copy(c.copyCol, c.copyRow);
    Select(c.marked);
    Choose(grid_, kEin, 0, ID_GRID_PASTE);

    EXPECT_EQ(Visibility(dlg_->GetWorkCols()), c.visibility);
    for (int r = 0; r < kRows; ++r) EXPECT_STREQ(grid_->GetCellText(kEin, r), c.visibility[r] == '1' ? "1" : "0");
    EXPECT_EQ(Titles(dlg_->GetWorkCols()), titles);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(Visibility(target_), "11011011");
  }
}

// On a table whose columns may all be edited, the paste sets what the copied
// column shows: the title, the width or the position.
TEST(GridSetupPaste, EachColumnSetsItsOwnField) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Spalten");
  CGridColInfo meta;
  meta.AddColumn(1, META_VISIBLE, "Spalte", 0, TRUE);
  meta.AddColumn(0, META_TITLE, "Label", 120, FALSE);
  meta.AddColumn(0, META_VISIBLE, "Ein", 50, FALSE);
  meta.AddColumn(0, META_WIDTH, "Breite", 80, FALSE);
  meta.AddColumn(0, META_POSITION, "Position", 80, FALSE);
  CGridColInfo set;
  MakeSet(set);
  {
    CGridSetup grid(nullptr, &meta, &set);
    ASSERT_TRUE(grid.CreateGrid(frame, wxRect(0, 0, 500, 300)));
    grid.UpdateTable();
    ASSERT_EQ(grid.GetRowCount(), kRows);

    auto fields = [&] {
      std::vector<std::pair<int, int>> f;  // width, position
      for (int i = 0; i < set.GetCount(); ++i) f.emplace_back(set.GetWidth(i), set.GetPos(i));
      return f;
    };
    auto expected = fields();
    // Copies (col, fromRow) and pastes it into the rows row1 to row2, all columns marked.
    auto paste = [&](int col, int fromRow, int row1, int row2) {
      ASSERT_EQ(grid.GotoCell(col, fromRow), 0);
      Choose(&grid, col, fromRow, ID_GRID_COPY);
      grid.ClearSelection();
      ASSERT_EQ(grid.SelectRange(kLabel, row1, kPosition, row2), 0);
      Choose(&grid, col, row1, ID_GRID_PASTE);
    };
    paste(kLabel, 7, 1, 2);
    paste(kWidth, 4, 5, 6);
    paste(kPosition, 3, 0, 0);  // "Wert 4" is the third column shown

    EXPECT_EQ(Titles(set), "Wert 1,Wert 8,Wert 8,Wert 4,Wert 5,Wert 6,Wert 7,Wert 8");
    expected[5].first = expected[6].first = 65;
    expected[0].second = expected[3].second;
    EXPECT_EQ(fields(), expected);
    EXPECT_EQ(Visibility(set), "11011011");
  }
  frame->Destroy();
}

}  // namespace
