/*
 * Tests the grid kit directly: KitTable sets up a 3x4 grid with a check-box column, a free-text
 * column and a read-only column, supplies text and colour when cells are drawn, and records
 * check-box events, edit endings and grid characters. KitFixture attaches it to a static-box
 * placeholder in a shown frame and sends mouse and key events straight to the grid's cell window,
 * so every event is handled before the test goes on.
 */
#include "grid/ugctrl.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

namespace {

// A table whose cells come from OnFetchCell: column 0 a check box, column 1
// free text, column 2 read-only text.
class KitTable : public CUGCtrl {
 public:
  // Counts OnFetchCell calls, so a test can show that drawing fetches cells.
  int fetches = 0;
  std::vector<std::pair<int, int>> events;  // (row, new state)
  // Returned by OnEditEnd; 0 refuses the end and keeps the editor open.
  int editEndAnswer = 1;
  std::vector<std::string> endedTexts;
  std::vector<UINT> gridChars;

  using CUGCtrl::OnPopupCommand;

 protected:
  // Column defaults give every cell of column 0 the check-box type and every cell of column 2
  // read-only; the texts of column 0 start at "0", so every box begins cleared.
  void OnGridSetup() override {
    SetColumnCount(3);
    SetRowCount(4);
    CUGCell box;
    box.SetCellType(UGCT_CHECKBOX);
    box.SetCellTypeStyle(UGCT_CHECKBOXUSEALIGN | UGCT_CHECKBOX3DRECESS | UGCT_CHECKBOXCHECKMARK);
    box.SetAlignment(UG_ALIGNCENTER | UG_ALIGNVCENTER);
    SetColumnDefault(0, &box);
    CUGCell ro;
    ro.SetReadOnly(TRUE);
    SetColumnDefault(2, &ro);
    for (int r = 0; r < 4; ++r) SetCellText(0, r, "0");
  }
  void OnFetchCell(int col, int row, CUGCell* cell) override {
    ++fetches;
    // Column 1 gets "r<row>" only when the cell has no text set, so text stored by an edit, such
    // as "x" in the editor test, wins over it.
    if (col == 1 && row >= 0 && !(cell->SetProps() & CUGCell::kText)) cell->SetText(("r" + std::to_string(row)).c_str());
    // The red back colour at row 1 column 2 is what the drawing test looks for.
    if (col == 2 && row == 1) cell->SetBackColor(RGB(255, 0, 0));
  }
  // Each check-box change is logged as (row, new state), which the toggle test compares as a
  // whole.
  int OnCellTypeEvent(int, int, int row, int msg, int param) override {
    if (msg == UGCT_CHECKBOXSET) events.push_back({row, param});
    return 1;
  }
  int OnEditEnd(int, int, wxWindow*, LPCSTR text, BOOL cancelled) override {
    if (!cancelled) endedTexts.push_back(text);
    return editEndAnswer;
  }
  void OnGridChar(UINT* ch, BOOL) override { gridChars.push_back(*ch); }
};

struct KitFixture : ::testing::Test {
  wxFrame* frame = nullptr;
  // The table is a member while the frame is destroyed in TearDown.
  KitTable table;

  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "kit", wxDefaultPosition, wxSize(500, 300));
    auto* panel = new wxPanel(frame);
    new wxStaticBox(panel, 4711, "", wxPoint(10, 10), wxSize(420, 220));
    ASSERT_TRUE(table.AttachToControl(panel, 4711));
    table.SetDefaultRowHeight(30);
    table.SetColumnWidth(0, 60);
    frame->Show();
    wxYield();
  }
  void TearDown() override { frame->Destroy(); }

  wxGrid* Grid() { return table.GetGridWindow(); }
  wxPoint CellCentre(int col, int row) {
    const wxRect r = Grid()->CellToRect(row, col);
    return Grid()->CalcScrolledPosition(r.GetPosition() + wxPoint(r.GetWidth() / 2, r.GetHeight() / 2));
  }
  // Sends a press and its matching release to the cell window; the right-button variant marks the
  // right button instead of the left.
  void Click(const wxPoint& at, wxEventType type = wxEVT_LEFT_DOWN) {
    wxMouseEvent down(type);
    down.SetPosition(at);
    down.m_leftDown = type == wxEVT_LEFT_DOWN;
    down.m_rightDown = type == wxEVT_RIGHT_DOWN;
    down.SetEventObject(Grid()->GetGridWindow());
    Grid()->GetGridWindow()->GetEventHandler()->ProcessEvent(down);
    wxMouseEvent up(type == wxEVT_LEFT_DOWN ? wxEVT_LEFT_UP : wxEVT_RIGHT_UP);
    up.SetPosition(at);
    up.SetEventObject(Grid()->GetGridWindow());
    Grid()->GetGridWindow()->GetEventHandler()->ProcessEvent(up);
  }
  void Key(int code, wxEventType type = wxEVT_KEY_DOWN, wxWindow* to = nullptr) {
    wxKeyEvent ev(type);
    ev.m_keyCode = code;
    ev.m_uniChar = code < WXK_START ? code : WXK_NONE;
    // Keys go to the cell window unless a target such as the editor is given.
    wxWindow* target = to != nullptr ? to : Grid()->GetGridWindow();
    ev.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(ev);
  }
};

TEST_F(KitFixture, TakesOverThePlaceholder) {
  wxWindow* placeholder = nullptr;
  for (wxWindow* w : Grid()->GetParent()->GetChildren()) {
    if (w != Grid()) placeholder = w;
  }
  ASSERT_NE(placeholder, nullptr);
  EXPECT_FALSE(placeholder->IsShown());
  EXPECT_EQ(Grid()->GetRect(), placeholder->GetRect());
  EXPECT_EQ(Grid()->GetId(), 4711);
}

TEST_F(KitFixture, CellsAreFetchedWhenDrawn) {
  // "r2" comes from OnFetchCell, since no text was ever stored in column 1.
  EXPECT_STREQ(table.GetCellText(1, 2), "r2");
  const int before = table.fetches;
  wxBitmap bmp(200, 100);
  {
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // Rendering row 1 column 2 fetches it again, which raises the count and paints its red back
    // colour.
    Grid()->Render(dc, wxPoint(0, 0), wxDefaultSize, wxGridCellCoords(1, 2), wxGridCellCoords(1, 2), 0);
  }
  EXPECT_GT(table.fetches, before);
  const wxImage img = bmp.ConvertToImage();
  EXPECT_EQ(wxColour(img.GetRed(10, 10), img.GetGreen(10, 10), img.GetBlue(10, 10)), *wxRED);
}

TEST_F(KitFixture, CheckBoxTogglesByClickInTheBoxAndBySpace) {
  Click(CellCentre(0, 1));
  EXPECT_STREQ(table.GetCellText(0, 1), "1");
  // Outside the box (the cell's corner) nothing toggles.
  const wxRect r = Grid()->CellToRect(2, 0);
  // The corner of row 2's check-box cell lies outside the box: the cursor moves there but nothing
  // toggles, so the logged events are (1,1), (2,1) and (2,0).
  Click(Grid()->CalcScrolledPosition(r.GetPosition() + wxPoint(2, 2)));
  EXPECT_STREQ(table.GetCellText(0, 2), "0");
  EXPECT_EQ(Grid()->GetGridCursorRow(), 2);
  Key(WXK_SPACE);
  EXPECT_STREQ(table.GetCellText(0, 2), "1");
  Key(WXK_SPACE);
  EXPECT_STREQ(table.GetCellText(0, 2), "0");
  EXPECT_EQ(table.events, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {2, 0}}));
}

TEST_F(KitFixture, EditorStaysOpenWhileTheEndIsRefused) {
  table.GotoCell(1, 1);
  ASSERT_EQ(table.BeginCellEditWithKey('x'), 0);
  ASSERT_TRUE(table.IsEditing());
  auto* editor = dynamic_cast<wxTextCtrl*>(table.GetEditWindow());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetValue(), "x");
  // With 0 answered the first Return leaves the editor open; the second, with 1 answered, closes
  // it and stores "x" over the fetched "r1".
  table.editEndAnswer = 0;
  Key(WXK_RETURN, wxEVT_KEY_DOWN, editor);
  EXPECT_TRUE(table.IsEditing());
  table.editEndAnswer = 1;
  Key(WXK_RETURN, wxEVT_KEY_DOWN, editor);
  EXPECT_FALSE(table.IsEditing());
  EXPECT_STREQ(table.GetCellText(1, 1), "x");
  // Read-only cells and check boxes never open the editor.
  table.GotoCell(2, 1);
  // A nonzero answer means no editor opened: column 2 is read-only and column 0 holds check boxes.
  EXPECT_NE(table.BeginCellEdit(), 0);
  table.GotoCell(0, 1);
  EXPECT_NE(table.BeginCellEdit(), 0);
  EXPECT_FALSE(table.IsEditing());
}

}  // namespace
