#include "app/ctrllayout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Found by argument lookup, so at the rectangle's own (global) scope.
static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

// A window that reports a fixed outer rectangle and records where it was moved.
struct FakeWnd : CLayoutWnd {
  RECT rect{0, 0, 0, 0};
  RECT moved{0, 0, 0, 0};
  int moves = 0;
  RECT GetWindowRect() const override { return rect; }
  void MoveWindow(int x, int y, int cx, int cy) override {
    moved = RECT{x, y, x + cx, y + cy};
    ++moves;
  }
};


// The parent's outer rectangle sits at (100, 50) on the screen with a border
// of 2: its client area is 600 x 400 after the record takes off dx and dy.
constexpr int kBorder = 2;
constexpr RECT kParent{100, 50, 100 + 600 + kBorder, 50 + 400 + kBorder};

// A control given in client coordinates, placed on the screen.
RECT OnScreen(const RECT& client) {
  const int x = kParent.left + kBorder, y = kParent.top + kBorder;
  return RECT{client.left + x, client.top + y, client.right + x, client.bottom + y};
}

struct Side {
  int mode = ANCHOR_KEEP;
  int offset = 5;
  int percent = 0;
};

struct Case {
  const char* name;
  RECT ctrl;  // client coordinates
  Side top, left, right, bottom;
  int minW, maxW, minHPct, maxHPct;
  int cx, cy;
  int result;
  RECT expect;  // where the control was moved (client coordinates)
};

constexpr Side Keep{};
constexpr Side Abs(int off) { return {ANCHOR_ABS, off, 0}; }
constexpr Side Size(int pct = 0) { return {ANCHOR_SIZE, 0, pct}; }
constexpr Side Pct(int pct) { return {ANCHOR_PERCENT, 0, pct}; }
constexpr Side Shrink{ANCHOR_SHRINK, 0, 0};

const Case kCases[] = {
    {"fresh record lands on its template place", {10, 20, 181, 50}, Keep, Keep, Keep, Keep, 0, 0, 0, 0, 0, 0, 1,
     {10, 20, 181, 50}},
    {"left abs 10, right size: 171 wide", {40, 20, 211, 50}, Keep, Abs(10), Size(), Keep, 0, 0, 0, 0, 800, 600, 1,
     {10, 20, 181, 50}},
    {"left abs 10, right size, tiny parent", {40, 20, 211, 50}, Keep, Abs(10), Size(), Keep, 0, 0, 0, 0, 50, 50, 1,
     {10, 20, 181, 50}},
    {"right abs 10 in the remembered width", {40, 20, 211, 50}, Keep, Abs(10), Abs(10), Keep, 0, 0, 0, 0, 0, 0, 1,
     {10, 20, 590, 50}},
    {"bottom abs 10: width given, height remembered", {40, 20, 211, 50}, Keep, Abs(10), Abs(10), Abs(10), 0, 0, 0, 0,
     800, 0, 1, {10, 20, 790, 390}},
    {"min width -1 pushes right beyond cx - 10", {40, 20, 211, 50}, Keep, Abs(10), Abs(10), Keep, -1, 0, 0, 0, 150,
     300, 1, {10, 20, 181, 50}},
    {"min width -1 leaves a wider control", {40, 20, 211, 50}, Keep, Abs(10), Abs(10), Keep, -1, 0, 0, 0, 400, 300, 1,
     {10, 20, 390, 50}},
    {"min width in pixels", {40, 20, 211, 50}, Keep, Abs(10), Abs(10), Keep, 200, 0, 0, 0, 150, 300, 1,
     {10, 20, 210, 50}},
    {"max width in pixels", {40, 20, 211, 50}, Keep, Abs(10), Abs(10), Keep, 0, 250, 0, 0, 800, 300, 1,
     {10, 20, 260, 50}},
    {"right percent 50 of 301", {40, 20, 211, 50}, Keep, Abs(10), Pct(50), Keep, 0, 0, 0, 0, 301, 300, 1,
     {10, 20, 160, 50}},
    {"bottom percent 10 of 315 truncates", {40, 20, 211, 50}, Keep, Keep, Keep, Pct(10), 0, 0, 0, 0, 400, 315, 1,
     {40, 20, 211, 51}},
    {"right percent 0 leaves the side", {40, 20, 211, 50}, Keep, Abs(10), Pct(0), Keep, 0, 0, 0, 0, 301, 300, 1,
     {10, 20, 211, 50}},
    {"right percent 101 leaves the side", {40, 20, 211, 50}, Keep, Abs(10), Pct(101), Keep, 0, 0, 0, 0, 301, 300, 1,
     {10, 20, 211, 50}},
    {"max height 50%, bottom abs: top moves", {40, 90, 211, 120}, Keep, Keep, Keep, Abs(10), 0, 0, 0, 50, 400, 300, 1,
     {40, 140, 211, 290}},
    {"max height 50%, bottom kept: bottom moves", {40, 90, 211, 290}, Keep, Keep, Keep, Keep, 0, 0, 0, 50, 400, 300, 1,
     {40, 90, 211, 240}},
    {"min height 50% raises the bottom", {40, 90, 211, 120}, Keep, Keep, Keep, Keep, 0, 0, 50, 0, 400, 300, 1,
     {40, 90, 211, 240}},
    {"min height -1 undoes a small percent", {40, 90, 211, 120}, Keep, Keep, Keep, Pct(5), 0, 0, -1, 0, 400, 300, 1,
     {40, 90, 211, 120}},
    {"top size with percent 20", {40, 90, 211, 120}, Size(20), Keep, Keep, Abs(10), 0, 0, 0, 0, 400, 300, 1,
     {40, 230, 211, 290}},
    {"top size keeps the height", {40, 90, 211, 120}, Size(), Keep, Keep, Abs(10), 0, 0, 0, 0, 400, 300, 1,
     {40, 260, 211, 290}},
    {"left size keeps the width", {40, 90, 211, 120}, Keep, Size(), Abs(10), Keep, 0, 0, 0, 0, 400, 300, 1,
     {219, 90, 390, 120}},
    {"shrink: half the parent, half the distances", {40, 20, 211, 50}, Keep, Shrink, Shrink, Keep, 0, 0, 0, 0, 300,
     300, 1, {20, 20, 105, 50}},
    {"shrink keeps the place in a wider parent", {40, 20, 211, 50}, Keep, Shrink, Shrink, Keep, 0, 0, 0, 0, 800, 300,
     1, {40, 20, 211, 50}},
    {"top in shrink is refused", {40, 90, 211, 120}, Shrink, Keep, Keep, Keep, 0, 0, 0, 0, 400, 300, 0, {}},
    {"top in percent is refused", {40, 90, 211, 120}, Pct(50), Keep, Keep, Keep, 0, 0, 0, 0, 400, 300, 0, {}},
    {"left in percent is refused", {40, 90, 211, 120}, Keep, Pct(50), Keep, Keep, 0, 0, 0, 0, 400, 300, 0, {}},
    {"unknown mode is refused", {40, 90, 211, 120}, Keep, Keep, {7, 0, 0}, Keep, 0, 0, 0, 0, 400, 300, 0, {}},
    {"mode 0 is refused", {40, 90, 211, 120}, Keep, Keep, Keep, {0, 0, 0}, 0, 0, 0, 0, 400, 300, 0, {}},
};

class LayoutCase : public ::testing::TestWithParam<Case> {};

TEST_P(LayoutCase, MovesTheControl) {
  const Case& c = GetParam();
  FakeWnd parent, ctrl;
  parent.rect = kParent;
  ctrl.rect = OnScreen(c.ctrl);
  CCtrlLayout rec;
  ASSERT_EQ(rec.Attach(&ctrl, &parent, kBorder, kBorder), 0);
  rec.SetAnchor(SIDE_TOP, c.top.mode, c.top.offset, nullptr, -1, c.top.percent);
  rec.SetAnchor(SIDE_LEFT, c.left.mode, c.left.offset, nullptr, -1, c.left.percent);
  rec.SetAnchor(SIDE_RIGHT, c.right.mode, c.right.offset, nullptr, -1, c.right.percent);
  rec.SetAnchor(SIDE_BOTTOM, c.bottom.mode, c.bottom.offset, nullptr, -1, c.bottom.percent);
  rec.SetWidthLimits(c.minW, c.maxW);
  rec.SetHeightLimitsPct(c.minHPct, c.maxHPct);

  EXPECT_EQ(rec.Recalc(c.cx, c.cy), c.result);
  if (c.result == 1) {
    EXPECT_EQ(ctrl.moves, 1);
    EXPECT_EQ(ctrl.moved, c.expect);
    EXPECT_EQ((RECT{rec.GetLeft(), rec.GetTop(), rec.GetRight(), rec.GetBottom()}), c.expect);
  } else {
    EXPECT_EQ(ctrl.moves, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LayoutCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(CtrlLayout, AttachAndRecalcFailures) {
  FakeWnd parent, ctrl;
  parent.rect = kParent;
  ctrl.rect = OnScreen({10, 10, 60, 30});
  CCtrlLayout rec;
  EXPECT_EQ(rec.Recalc(100, 100), -1);
  EXPECT_EQ(rec.Attach(nullptr, &parent, 2, 2), -1);
  EXPECT_EQ(rec.Attach(&ctrl, nullptr, 2, 2), -1);
  EXPECT_EQ(rec.Recalc(100, 100), -1);

  ctrl.rect = OnScreen({10, 10, 10, 30});  // no width
  EXPECT_EQ(rec.Attach(&ctrl, &parent, 2, 2), -2);
  EXPECT_EQ(rec.Recalc(100, 100), -1);

  ctrl.rect = OnScreen({10, 10, 60, 30});
  parent.rect = RECT{100, 50, 102, 300};  // nothing left after the border
  EXPECT_EQ(rec.Attach(&ctrl, &parent, 2, 2), -2);
  EXPECT_EQ(rec.Recalc(100, 100), -1);
  EXPECT_EQ(ctrl.moves, 0);

  // A record that loses its control on a re-attach never moves the new one
  // with the old measures.
  parent.rect = kParent;
  ASSERT_EQ(rec.Attach(&ctrl, &parent, 2, 2), 0);
  FakeWnd empty;
  EXPECT_EQ(rec.Attach(&empty, &parent, 2, 2), -2);
  EXPECT_EQ(rec.Recalc(100, 100), -1);
  EXPECT_EQ(empty.moves, 0);
}

TEST(CtrlLayout, SidesOutsideTheFourAreIgnored) {
  CCtrlLayout rec;
  rec.SetAnchor(4, ANCHOR_ABS, 9);
  rec.SetAnchor(-1, ANCHOR_ABS, 9);
  rec.SetAnchorSizeFunc(4, [](int, int) { return 1; });
  for (int side = 0; side < 4; ++side) {
    EXPECT_EQ(rec.GetAnchor(side).nMode, ANCHOR_KEEP);
    EXPECT_EQ(rec.GetAnchor(side).nOffset, 5);
    EXPECT_EQ(rec.GetAnchor(side).pfnSize, nullptr);
  }
}

TEST(CtrlLayout, TopSizeFromCallbackUnlessPercentIsSet) {
  FakeWnd parent, ctrl;
  parent.rect = kParent;
  ctrl.rect = OnScreen({40, 90, 211, 120});
  CCtrlLayout rec;
  ASSERT_EQ(rec.Attach(&ctrl, &parent, 2, 2), 0);
  rec.SetAnchorSizeFunc(SIDE_TOP, [](int cx, int cy) { return cx / 10 + cy / 10; });
  rec.SetAnchor(SIDE_TOP, ANCHOR_SIZE, 0);  // keeps the callback
  rec.SetAnchor(SIDE_BOTTOM, ANCHOR_ABS, 10);
  ASSERT_EQ(rec.Recalc(400, 300), 1);
  EXPECT_EQ(ctrl.moved, (RECT{40, 290 - 70, 211, 290}));
  rec.SetAnchor(SIDE_TOP, ANCHOR_SIZE, 0, nullptr, -1, 10);
  ASSERT_EQ(rec.Recalc(400, 300), 1);
  EXPECT_EQ(ctrl.moved, (RECT{40, 260, 211, 290}));
}

// A refused side leaves what was computed before it in the record.
TEST(CtrlLayout, RefusedSideKeepsEarlierSides) {
  FakeWnd parent, ctrl;
  parent.rect = kParent;
  ctrl.rect = OnScreen({40, 90, 211, 120});
  CCtrlLayout rec;
  ASSERT_EQ(rec.Attach(&ctrl, &parent, 2, 2), 0);
  rec.SetAnchor(SIDE_TOP, ANCHOR_ABS, 7);
  rec.SetAnchor(SIDE_LEFT, ANCHOR_PERCENT, 0, nullptr, -1, 50);
  EXPECT_EQ(rec.Recalc(400, 300), 0);
  EXPECT_EQ(rec.GetTop(), 7);
  EXPECT_EQ(rec.GetLeft(), 40);
  EXPECT_EQ(ctrl.moves, 0);
}

TEST(CtrlLayout, ReferenceEdges) {
  FakeWnd parent, refWnd, ctrl;
  parent.rect = kParent;
  refWnd.rect = OnScreen({100, 200, 300, 250});
  ctrl.rect = OnScreen({10, 20, 60, 40});
  CCtrlLayout ref, rec;
  ASSERT_EQ(ref.Attach(&refWnd, &parent, 2, 2), 0);
  ASSERT_EQ(rec.Attach(&ctrl, &parent, 2, 2), 0);

  struct EdgeCase {
    int side, edge, expect;
  };
  // -1 takes the side opposite to the one computed.
  const EdgeCase cases[] = {
      {SIDE_BOTTOM, -1, 200 - 3}, {SIDE_LEFT, -1, 300 - 3},         {SIDE_TOP, -1, 250 - 3},
      {SIDE_RIGHT, -1, 100 - 3},  {SIDE_BOTTOM, SIDE_BOTTOM, 247}, {SIDE_TOP, SIDE_LEFT, 97},
      {SIDE_LEFT, SIDE_TOP, 197}, {SIDE_RIGHT, SIDE_RIGHT, 297},   {SIDE_TOP, 9, 247},
  };
  for (const EdgeCase& c : cases) {
    CCtrlLayout r;
    ASSERT_EQ(r.Attach(&ctrl, &parent, 2, 2), 0);
    r.SetAnchor(c.side, ANCHOR_REF, -3, &ref, c.edge);
    ASSERT_EQ(r.Recalc(600, 400), 1);
    const int got = c.side == SIDE_TOP ? r.GetTop()
                    : c.side == SIDE_BOTTOM ? r.GetBottom()
                    : c.side == SIDE_LEFT ? r.GetLeft()
                                          : r.GetRight();
    EXPECT_EQ(got, c.expect) << "side " << c.side << " edge " << c.edge;
  }

  // The reference's current edges count, not those at Attach.
  ref.SetAnchor(SIDE_TOP, ANCHOR_SIZE, 0);
  ref.SetAnchor(SIDE_BOTTOM, ANCHOR_ABS, 10);
  ASSERT_EQ(ref.Recalc(600, 400), 1);
  EXPECT_EQ(ref.GetTop(), 340);
  rec.SetAnchor(SIDE_BOTTOM, ANCHOR_REF, -10, &ref, -1);
  ASSERT_EQ(rec.Recalc(600, 400), 1);
  EXPECT_EQ(rec.GetBottom(), 330);

  // Without a reference the side stays at its current value.
  rec.SetAnchor(SIDE_BOTTOM, ANCHOR_REF, -10, nullptr, -1);
  ASSERT_EQ(rec.Recalc(600, 400), 1);
  EXPECT_EQ(rec.GetBottom(), 330);
}

// The main form: 617 x 226 dialog units at 1.5 pixels a unit, roughly; only
// the relations matter here.
TEST(CtrlLayout, MainFormRecords) {
  struct Ctrl {
    int id;
    RECT client;
  };
  const Ctrl ctrls[kMainFormLayoutCount] = {
      {1009, {10, 32, 913, 246}},  {1000, {10, 271, 181, 325}}, {1027, {193, 267, 915, 327}},
      {1001, {204, 298, 352, 316}}, {1002, {402, 298, 550, 316}}, {1020, {636, 298, 828, 316}},
      {1028, {204, 280, 352, 292}}, {1029, {402, 280, 550, 292}}, {1030, {636, 280, 828, 292}},
      {1052, {855, 294, 897, 318}},
  };
  FakeWnd parent;
  parent.rect = RECT{0, 0, 927, 341};  // no border: client 925 x 339 after dx, dy 2
  std::vector<FakeWnd> wnds(kMainFormLayoutCount);
  CCtrlLayout rec[kMainFormLayoutCount];
  for (int i = 0; i < kMainFormLayoutCount; ++i) {
    ASSERT_EQ(kMainFormLayout[i].ctrlId, ctrls[i].id);
    const RECT& c = ctrls[i].client;
    wnds[i].rect = RECT{c.left + 2, c.top + 2, c.right + 2, c.bottom + 2};
    ASSERT_EQ(rec[i].Attach(&wnds[i], &parent, 2, 2), 0);
  }
  ApplyLayoutRules(rec, kMainFormLayout, kMainFormLayoutCount);
  EXPECT_EQ(kMainFormRecalcOrder[kMainFormLayoutCount - 1], 0);

  RecalcLayout(rec, kMainFormRecalcOrder, kMainFormLayoutCount, 1200, 700);
  EXPECT_EQ(wnds[1].moved, (RECT{10, 690 - 54, 181, 690}));                  // START / STOP
  EXPECT_EQ(wnds[2].moved, (RECT{191, 690 - 60, 1190, 690}));                // status frame
  // The frame's controls keep their distances to its left edge.
  EXPECT_EQ(wnds[3].moved, (RECT{204 - 2, 680 - 18, 352 - 2, 680}));         // hardware field
  EXPECT_EQ(wnds[5].moved.bottom, 680);                                      // user box
  EXPECT_EQ(wnds[6].moved, (RECT{204 - 2, 662 - 10 - 12, 352 - 2, 662 - 10}));  // label over the field
  EXPECT_EQ(wnds[9].moved, (RECT{855 - 2, 680 - 24, 897 - 2, 680}));         // ">>"
  EXPECT_EQ(wnds[0].moved, (RECT{10, 32, 1190, 630 - 10}));                  // table fills the rest

  // Narrower than at start: the bottom row shrinks as a whole, every control
  // inside the frame and in its order, the frame inside the window.
  RecalcLayout(rec, kMainFormRecalcOrder, kMainFormLayoutCount, 600, 400);
  EXPECT_EQ(wnds[1].moved, (RECT{10, 390 - 54, 181 * 600 / 925, 390}));
  EXPECT_EQ(wnds[2].moved, (RECT{181 * 600 / 925 + 10, 390 - 60, 590, 390}));
  EXPECT_EQ(wnds[3].moved.left, 127 + (204 - 193) * 463 / 722);
  EXPECT_EQ(wnds[9].moved.right, 127 + (897 - 193) * 463 / 722);
  const RECT frame = wnds[2].moved;
  for (int i = 3; i < kMainFormLayoutCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(wnds[i].moved.left, frame.left);
    EXPECT_LT(wnds[i].moved.right, frame.right);
  }
  EXPECT_LT(wnds[4].moved.right, wnds[5].moved.left);  // measurement field, user box
  EXPECT_LT(wnds[5].moved.right, wnds[9].moved.left);  // user box, ">>"
  EXPECT_EQ(wnds[0].moved.right, 590);
}

}  // namespace
