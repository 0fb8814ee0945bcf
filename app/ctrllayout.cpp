#include "app/ctrllayout.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace {

constexpr CtrlAnchor kDefaultAnchor{ANCHOR_KEEP, 5, -1, 0, nullptr, nullptr};

bool IsSide(int side) { return side >= SIDE_TOP && side <= SIDE_RIGHT; }

constexpr int kOpposite[4] = {SIDE_BOTTOM, SIDE_TOP, SIDE_RIGHT, SIDE_LEFT};

// The sides of a rectangle, by SIDE_TOP .. SIDE_RIGHT.
constexpr std::int32_t RECT::*kRectSides[4] = {&RECT::top, &RECT::bottom, &RECT::left, &RECT::right};

bool PercentOn(int percent) { return percent >= 1 && percent <= 100; }

// Truncated toward zero, as the percentage is computed in floating point.
int PercentOf(int size, int percent) { return static_cast<int>(static_cast<double>(size) * percent / 100.0); }

}  // namespace

CCtrlLayout::CCtrlLayout()
    : m_rcOrig{0, 0, 0, 0},
      m_rcParent{0, 0, 0, 0},
      m_pCtrl(nullptr),
      m_pParent(nullptr),
      m_nOrigWidth(0),
      m_nOrigHeight(0),
      m_nParentWidth(0),
      m_nParentHeight(0),
      m_bAttached(0),
      m_nWidth(0),
      m_nTop(0),
      m_nHeight(0),
      m_nLeft(0),
      m_nBottom(0),
      m_nRight(0),
      m_anchorLeft(kDefaultAnchor),
      m_anchorTop(kDefaultAnchor),
      m_anchorBottom(kDefaultAnchor),
      m_anchorRight(kDefaultAnchor),
      m_nMinWidth(0),
      m_nMaxWidth(0),
      m_nMinHeightPct(0),
      m_nMaxHeightPct(0) {}

int CCtrlLayout::*const CCtrlLayout::kEdges[4] = {&CCtrlLayout::m_nTop, &CCtrlLayout::m_nBottom, &CCtrlLayout::m_nLeft,
                                                  &CCtrlLayout::m_nRight};
CtrlAnchor CCtrlLayout::*const CCtrlLayout::kAnchors[4] = {&CCtrlLayout::m_anchorTop, &CCtrlLayout::m_anchorBottom,
                                                          &CCtrlLayout::m_anchorLeft, &CCtrlLayout::m_anchorRight};

CtrlAnchor* CCtrlLayout::Anchor(int side) { return IsSide(side) ? &(this->*kAnchors[side]) : nullptr; }

const CtrlAnchor& CCtrlLayout::GetAnchor(int side) const {
  return IsSide(side) ? this->*kAnchors[side] : kDefaultAnchor;
}

int CCtrlLayout::Attach(CLayoutWnd* pCtrl, CLayoutWnd* pParent, int dx, int dy) {
  if (pCtrl == nullptr || pParent == nullptr) return -1;
  m_pCtrl = pCtrl;
  m_pParent = pParent;
  m_rcParent = pParent->GetWindowRect();
  m_rcOrig = pCtrl->GetWindowRect();
  m_rcOrig.left -= m_rcParent.left + dx;
  m_rcOrig.right -= m_rcParent.left + dx;
  m_rcOrig.top -= m_rcParent.top + dy;
  m_rcOrig.bottom -= m_rcParent.top + dy;
  m_nOrigWidth = m_rcOrig.right - m_rcOrig.left;
  m_nOrigHeight = m_rcOrig.bottom - m_rcOrig.top;
  m_nParentWidth = m_rcParent.right - m_rcParent.left - dx;
  m_nParentHeight = m_rcParent.bottom - m_rcParent.top - dy;
  // A control measured without a size would be moved with a stale one.
  m_bAttached = 0;
  if (m_nOrigWidth < 1 || m_nOrigHeight < 1) return -2;
  if (m_nParentWidth < 1 || m_nParentHeight < 1) return -2;
  m_nWidth = m_nOrigWidth;
  m_nHeight = m_nOrigHeight;
  m_nTop = m_rcOrig.top;
  m_nLeft = m_rcOrig.left;
  m_nRight = m_rcOrig.right;
  m_nBottom = m_rcOrig.bottom;
  m_bAttached = 1;
  return 0;
}

void CCtrlLayout::SetAnchor(int side, int mode, int offset, CCtrlLayout* ref, int edge, int percent) {
  CtrlAnchor* a = Anchor(side);
  if (a == nullptr) return;
  a->nMode = mode;
  a->nOffset = offset;
  a->pRef = ref;
  a->nEdge = edge;
  a->nPercent = percent;
}

void CCtrlLayout::SetAnchorSizeFunc(int side, LayoutSizeFunc func) {
  CtrlAnchor* a = Anchor(side);
  if (a != nullptr) a->pfnSize = func;
}

void CCtrlLayout::SetWidthLimits(int min, int max) {
  m_nMinWidth = min;
  m_nMaxWidth = max;
}

void CCtrlLayout::SetHeightLimitsPct(int minPct, int maxPct) {
  m_nMinHeightPct = minPct;
  m_nMaxHeightPct = maxPct;
}

// The reference edge of an ANCHOR_REF side plus its offset; without a
// reference the side keeps its current value.
int CCtrlLayout::RefEdge(const CtrlAnchor& a, int side, int current) const {
  if (a.pRef == nullptr) return current;
  const int edge = IsSide(a.nEdge) ? a.nEdge : kOpposite[side];
  return a.pRef->*kEdges[edge] + a.nOffset;
}

// An ANCHOR_SHRINK side at orig for a parent cx wide.
int CCtrlLayout::ShrunkEdge(const CtrlAnchor& a, int orig, int cx) const {
  int from = 0;
  int width = cx;
  int origFrom = 0;
  int origWidth = m_nParentWidth;
  if (a.pRef != nullptr) {
    from = a.pRef->m_nLeft;
    width = a.pRef->m_nRight - a.pRef->m_nLeft;
    origFrom = a.pRef->m_rcOrig.left;
    origWidth = a.pRef->m_nOrigWidth;
  }
  const std::int64_t distance = orig - origFrom;
  if (width >= origWidth || origWidth < 1) return from + static_cast<int>(distance);
  return from + static_cast<int>(distance * std::max(width, 0) / origWidth);
}

// The near sides (top, left) count from the parent's origin; the far sides
// (right, bottom) from the parent's far edge or from their near side, which
// is resolved before them.
bool CCtrlLayout::ResolveSide(int side, int cx, int cy) {
  const CtrlAnchor& a = this->*kAnchors[side];
  int& edge = this->*kEdges[side];
  const bool vertical = side == SIDE_TOP || side == SIDE_BOTTOM;
  const bool farSide = side == SIDE_BOTTOM || side == SIDE_RIGHT;
  const int parent = vertical ? cy : cx;
  const int nearEdge = this->*kEdges[kOpposite[side]];
  switch (a.nMode) {
    case ANCHOR_KEEP:
      edge = m_rcOrig.*kRectSides[side];
      return true;
    case ANCHOR_REF:
      edge = RefEdge(a, side, edge);
      return true;
    case ANCHOR_ABS:
      edge = farSide ? parent - a.nOffset : a.nOffset;
      return true;
    case ANCHOR_PERCENT:
      if (!farSide) return false;
      if (PercentOn(a.nPercent)) edge = nearEdge + PercentOf(parent, a.nPercent);
      return true;
    case ANCHOR_SIZE:
      // A near side follows its far side, once that is known.
      if (farSide) edge = nearEdge + (vertical ? m_nOrigHeight : m_nOrigWidth);
      return true;
    case ANCHOR_SHRINK:
      if (vertical) return false;
      edge = ShrunkEdge(a, m_rcOrig.*kRectSides[side], cx);
      return true;
    default:
      return false;
  }
}

// Brings the height to limit; the side that keeps a distance to the parent's
// bottom stays put.
void CCtrlLayout::SetHeight(int limit) {
  if (m_anchorBottom.nMode == ANCHOR_ABS)
    m_nTop = m_nBottom - limit;
  else
    m_nBottom = m_nTop + limit;
  m_nHeight = m_nBottom - m_nTop;
}

int CCtrlLayout::Recalc(int cx, int cy) {
  if (!m_bAttached) return -1;
  if (cx < 1) cx = m_nParentWidth;
  if (cy < 1) cy = m_nParentHeight;

  // A far side may count from its near side: the near sides first.
  for (int side : {SIDE_TOP, SIDE_LEFT, SIDE_RIGHT, SIDE_BOTTOM}) {
    if (!ResolveSide(side, cx, cy)) return 0;
  }

  if (m_anchorTop.nMode == ANCHOR_SIZE) {
    if (PercentOn(m_anchorTop.nPercent))
      m_nTop = m_nBottom - PercentOf(cy, m_anchorTop.nPercent);
    else if (m_anchorTop.pfnSize != nullptr)
      m_nTop = m_nBottom - m_anchorTop.pfnSize(cx, cy);
    else
      m_nTop = m_nBottom - m_nOrigHeight;
  }
  if (m_anchorLeft.nMode == ANCHOR_SIZE) m_nLeft = m_nRight - m_nOrigWidth;

  // Width limits move the right edge only.
  m_nWidth = m_nRight - m_nLeft;
  if (m_nMinWidth >= 1 && m_nWidth < m_nMinWidth) {
    m_nRight = m_nLeft + m_nMinWidth;
  } else if (m_nMinWidth == -1 && m_nWidth < m_nOrigWidth) {
    m_nRight = m_nLeft + m_nOrigWidth;
  }
  m_nWidth = m_nRight - m_nLeft;
  if (m_nMaxWidth > 0 && m_nWidth > m_nMaxWidth) m_nRight = m_nLeft + m_nMaxWidth;
  m_nWidth = m_nRight - m_nLeft;

  m_nHeight = m_nBottom - m_nTop;
  if (m_nMaxHeightPct > 0) {
    const int limit = static_cast<int>(static_cast<std::int64_t>(m_nMaxHeightPct) * cy / 100);
    if (m_nHeight > limit) SetHeight(limit);
  }
  if (m_nMinHeightPct >= 1) {
    const int limit = static_cast<int>(static_cast<std::int64_t>(m_nMinHeightPct) * cy / 100);
    if (m_nHeight < limit) SetHeight(limit);
  } else if (m_nMinHeightPct == -1 && m_nHeight < m_nOrigHeight) {
    SetHeight(m_nOrigHeight);
  }

  m_pCtrl->MoveWindow(m_nLeft, m_nTop, m_nWidth, m_nHeight);
  return 1;
}

// ---- The main form's records ----

namespace {

constexpr LayoutSideRule kKeep{ANCHOR_KEEP, 0, -1, -1};
constexpr LayoutSideRule kSize{ANCHOR_SIZE, 0, -1, -1};
constexpr LayoutSideRule Abs(int offset) { return {ANCHOR_ABS, offset, -1, -1}; }
constexpr LayoutSideRule Ref(int record, int edge, int offset) { return {ANCHOR_REF, offset, record, edge}; }

constexpr LayoutSideRule Shrink(int record) { return {ANCHOR_SHRINK, 0, record, -1}; }
constexpr LayoutSideRule kShrinkInFrame = Shrink(2);

// The two status fields, the user box: their bottom 10 pixels above the
// frame's bottom. The status fields keep their width, so that their longest
// texts still show whole; the user box narrows with the frame.
constexpr LayoutRecordRule StatusField(int id) {
  return {id, kSize, kShrinkInFrame, kSize, Ref(2, SIDE_BOTTOM, -10), 0, 0};
}
constexpr LayoutRecordRule UserBox(int id) {
  return {id, kSize, kShrinkInFrame, kShrinkInFrame, Ref(2, SIDE_BOTTOM, -10), 0, 0};
}
// The labels: their bottom 10 pixels above the hardware status field's top,
// each as wide as the field below it.
constexpr LayoutRecordRule Label(int id, LayoutSideRule right) {
  return {id, kSize, kShrinkInFrame, right, Ref(3, SIDE_TOP, -10), 0, 0};
}

}  // namespace

const LayoutRecordRule kMainFormLayout[kMainFormLayoutCount] = {
    {1009, kKeep, Abs(10), Abs(10), Ref(2, -1, -10), 0, 0},   // channel table
    {1000, kSize, Abs(10), Shrink(-1), Abs(10), 0, 0},        // "START / STOP"
    {1027, kSize, Ref(1, -1, 10), Abs(10), Abs(10), 0, 0},    // status frame
    StatusField(1001),                                       // hardware status
    StatusField(1002),                                       // measurement status
    UserBox(1020),                                           // active user
    Label(1028, kSize),                                      // "Hardware"
    Label(1029, kSize),                                      // "Messung"
    Label(1030, kShrinkInFrame),                             // "Aktiver Benutzer"
    {1052, kSize, kShrinkInFrame, kShrinkInFrame, Ref(2, SIDE_BOTTOM, -10), 0, 0},  // ">>"
};

const int kMainFormRecalcOrder[kMainFormLayoutCount] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};

void ApplyLayoutRules(CCtrlLayout* records, const LayoutRecordRule* rules, int count) {
  for (int i = 0; i < count; ++i) {
    const LayoutRecordRule& rule = rules[i];
    const struct {
      int side;
      const LayoutSideRule* r;
    } sides[] = {{SIDE_TOP, &rule.top}, {SIDE_LEFT, &rule.left}, {SIDE_RIGHT, &rule.right}, {SIDE_BOTTOM, &rule.bottom}};
    for (const auto& s : sides) {
      if (s.r->mode == ANCHOR_KEEP) continue;
      CCtrlLayout* ref = s.r->ref >= 0 && s.r->ref < count ? &records[s.r->ref] : nullptr;
      records[i].SetAnchor(s.side, s.r->mode, s.r->offset, ref, s.r->edge, 0);
    }
    records[i].SetWidthLimits(rule.minWidth, rule.maxWidth);
  }
}

void RecalcLayout(CCtrlLayout* records, const int* order, int count, int cx, int cy) {
  for (int i = 0; i < count; ++i) records[order[i]].Recalc(cx, cy);
}
