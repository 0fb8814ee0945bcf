#pragma once
// Keeps a child control in place when its parent is resized. One record per
// control remembers the control's place in the template, holds one anchor
// rule per side and optional width and height limits, and on every resize
// computes the new rectangle from the parent's size and from the current
// edges of other records. The arithmetic runs on a small window interface,
// so it needs no display; app/ctrllayout_wx.h moves real wx controls.

#include "platform/wintypes.h"

// What the layout needs of a window.
class CLayoutWnd {
 public:
  virtual ~CLayoutWnd() = default;
  // The window's outer rectangle, in a frame that the control and its parent
  // share (screen coordinates on a desktop).
  virtual RECT GetWindowRect() const = 0;
  // Moves the window to (x, y) of its parent's client area with the size
  // cx x cy and repaints it.
  virtual void MoveWindow(int x, int y, int cx, int cy) = 0;
};

// Sides of a record; -1 as a reference edge means the side opposite to the
// side being computed.
constexpr int SIDE_TOP = 0;
constexpr int SIDE_BOTTOM = 1;
constexpr int SIDE_LEFT = 2;
constexpr int SIDE_RIGHT = 3;

// Anchor modes of a side.
constexpr int ANCHOR_KEEP = 1;     // stays at its place at Attach
constexpr int ANCHOR_REF = 2;      // an edge of another record plus the offset
constexpr int ANCHOR_ABS = 3;      // a distance to the parent's edge
constexpr int ANCHOR_PERCENT = 4;  // right and bottom: a percentage of the parent away from the opposite side
constexpr int ANCHOR_SIZE = 5;     // the initial width or height away from the opposite side
// Left and right: the distance to the reference record's left edge (the
// parent's without one) as at Attach; while the reference is narrower than
// then, the distance shrinks in the same proportion, so that a row of
// controls narrows as a whole and stays inside it.
constexpr int ANCHOR_SHRINK = 6;

class CCtrlLayout;

// The wanted height for a parent of cx x cy (top side in ANCHOR_SIZE).
using LayoutSizeFunc = int (*)(int cx, int cy);

// The rule of one side.
struct CtrlAnchor {
  int nMode;
  int nOffset;
  int nEdge;
  int nPercent;
  CCtrlLayout* pRef;  // not owned
  LayoutSizeFunc pfnSize;
};

class CCtrlLayout {
 public:
  CCtrlLayout();
  // Records refer to each other by address.
  CCtrlLayout(const CCtrlLayout&) = delete;
  CCtrlLayout& operator=(const CCtrlLayout&) = delete;

  // Measures control and parent: 0; -1 a window is null (nothing stored);
  // -2 the control or the parent has no size (the record is not attached).
  // dx and dy: the parent's left and top border, so that the control's
  // rectangle lands in the parent's client coordinates.
  int Attach(CLayoutWnd* pCtrl, CLayoutWnd* pParent, int dx, int dy);
  // Sides outside 0 .. 3 are ignored; the side's size callback stays.
  void SetAnchor(int side, int mode, int offset, CCtrlLayout* ref = nullptr, int edge = -1, int percent = 0);
  void SetAnchorSizeFunc(int side, LayoutSizeFunc func);
  // min: pixels, -1 the initial width, below 1 none; max: pixels, 0 or less none.
  void SetWidthLimits(int min, int max);
  // Percent of the parent's height; min -1 the initial height; 0 or less none.
  void SetHeightLimitsPct(int minPct, int maxPct);
  // New rectangle for a parent client area of cx x cy (below 1: the size at
  // Attach), then the control is moved. 1 moved; 0 a side has a mode it
  // cannot use (nothing moved); -1 not attached.
  int Recalc(int cx, int cy);

  int GetTop() const { return m_nTop; }
  int GetBottom() const { return m_nBottom; }
  int GetLeft() const { return m_nLeft; }
  int GetRight() const { return m_nRight; }
  BOOL IsAttached() const { return m_bAttached; }
  const RECT& GetOrigRect() const { return m_rcOrig; }
  const CtrlAnchor& GetAnchor(int side) const;

 private:
  // The members of each side, by SIDE_TOP .. SIDE_RIGHT.
  static int CCtrlLayout::*const kEdges[4];
  static CtrlAnchor CCtrlLayout::*const kAnchors[4];

  CtrlAnchor* Anchor(int side);
  int RefEdge(const CtrlAnchor& a, int side, int current) const;
  int ShrunkEdge(const CtrlAnchor& a, int orig, int cx) const;
  // Computes one side from its anchor for a parent of cx x cy; false for a
  // mode the side cannot use.
  bool ResolveSide(int side, int cx, int cy);
  void SetHeight(int limit);

  RECT m_rcOrig;
  RECT m_rcParent;
  CLayoutWnd* m_pCtrl;
  CLayoutWnd* m_pParent;
  int m_nOrigWidth;
  int m_nOrigHeight;
  int m_nParentWidth;
  int m_nParentHeight;
  BYTE m_bAttached;
  int m_nWidth;
  int m_nTop;
  int m_nHeight;
  int m_nLeft;
  int m_nBottom;
  int m_nRight;
  CtrlAnchor m_anchorLeft;
  CtrlAnchor m_anchorTop;
  CtrlAnchor m_anchorBottom;
  CtrlAnchor m_anchorRight;
  int m_nMinWidth;
  int m_nMaxWidth;
  int m_nMinHeightPct;
  int m_nMaxHeightPct;
};

// ---- The main form's records ----

// One side of a record as a table row gives it: ref is the index of the
// referenced record, -1 for none.
struct LayoutSideRule {
  int mode;
  int offset;
  int ref;
  int edge;
};

struct LayoutRecordRule {
  int ctrlId;  // the control's id in the main form template
  LayoutSideRule top;
  LayoutSideRule left;
  LayoutSideRule right;
  LayoutSideRule bottom;
  int minWidth;
  int maxWidth;
};

// The main form: the channel table (0), "START / STOP" (1), the status frame
// (2), the two status fields (3, 4), the active-user box (5), the labels
// "Hardware", "Messung", "Aktiver Benutzer" (6 .. 8) and ">>" (9).
constexpr int kMainFormLayoutCount = 10;
extern const LayoutRecordRule kMainFormLayout[kMainFormLayoutCount];
// Records are recalculated after the records they refer to: 1 .. 9, then 0.
extern const int kMainFormRecalcOrder[kMainFormLayoutCount];

// Sets the sides that are not ANCHOR_KEEP and the width limits of count
// attached records from their rules.
void ApplyLayoutRules(CCtrlLayout* records, const LayoutRecordRule* rules, int count);
// Recalc of the records in the given order.
void RecalcLayout(CCtrlLayout* records, const int* order, int count, int cx, int cy);
