#include "app/ctrllayout_wx.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>

// The records move real controls, also before the window is shown.
TEST(CtrlLayoutWx, MovesRealControls) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "layout", wxDefaultPosition, wxSize(500, 400));
  auto* panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(480, 360));
  auto* bottom = new wxButton(panel, wxID_ANY, "unten", wxPoint(20, 300), wxSize(100, 40));
  auto* table = new wxButton(panel, wxID_ANY, "oben", wxPoint(20, 30), wxSize(400, 200));

  const wxPoint border = LayoutClientOffset(panel);
  CWxCtrlLayout rec[2];
  ASSERT_EQ(rec[0].Attach(bottom, panel, border.x, border.y), 0);
  ASSERT_EQ(rec[1].Attach(table, panel, border.x, border.y), 0);
  EXPECT_EQ(rec[1].GetOrigRect().left, 20);
  EXPECT_EQ(rec[1].GetOrigRect().top, 30);
  rec[0].SetAnchor(SIDE_TOP, ANCHOR_SIZE, 0);
  rec[0].SetAnchor(SIDE_BOTTOM, ANCHOR_ABS, 10);
  rec[1].SetAnchor(SIDE_RIGHT, ANCHOR_ABS, 10);
  rec[1].SetAnchor(SIDE_BOTTOM, ANCHOR_REF, -10, &rec[0]);

  ASSERT_EQ(rec[0].Recalc(600, 500), 1);
  ASSERT_EQ(rec[1].Recalc(600, 500), 1);
  EXPECT_EQ(bottom->GetRect(), wxRect(20, 450, 100, 40));
  EXPECT_EQ(table->GetRect(), wxRect(20, 30, 570, 410));

  EXPECT_EQ(rec[0].Attach(static_cast<wxWindow*>(nullptr), panel, 0, 0), -1);
  frame->Destroy();
}
