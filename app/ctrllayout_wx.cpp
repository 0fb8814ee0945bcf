#include "app/ctrllayout_wx.h"

wxPoint LayoutClientOffset(const wxWindow* wnd) {
  if (wnd == nullptr) return wxPoint(0, 0);
  const wxSize border = wnd->GetWindowBorderSize();
  return wnd->GetClientAreaOrigin() + wxPoint(border.x / 2, border.y / 2);
}

namespace {

// The outer origin of wnd relative to its top-level window's outer origin.
wxPoint OriginInTopLevel(const wxWindow* wnd) {
  wxPoint origin(0, 0);
  while (wnd != nullptr && !wnd->IsTopLevel()) {
    const wxWindow* parent = wnd->GetParent();
    origin += wnd->GetPosition() + LayoutClientOffset(parent);
    wnd = parent;
  }
  return origin;
}

}  // namespace

RECT CWxLayoutWnd::GetWindowRect() const {
  if (!m_wnd) return RECT{0, 0, 0, 0};
  const wxPoint origin = OriginInTopLevel(m_wnd.get());
  const wxSize size = m_wnd->GetSize();
  return RECT{origin.x, origin.y, origin.x + size.x, origin.y + size.y};
}

void CWxLayoutWnd::MoveWindow(int x, int y, int cx, int cy) {
  if (!m_wnd) return;
  // A parent smaller than the anchors allow gives no negative size to wx.
  m_wnd->SetSize(x, y, cx < 0 ? 0 : cx, cy < 0 ? 0 : cy, wxSIZE_ALLOW_MINUS_ONE);
  m_wnd->Refresh();
}

int CWxCtrlLayout::Attach(wxWindow* pCtrl, wxWindow* pParent, int dx, int dy) {
  if (pCtrl == nullptr || pParent == nullptr) return -1;
  m_ctrl.SetWindow(pCtrl);
  m_parent.SetWindow(pParent);
  return CCtrlLayout::Attach(&m_ctrl, &m_parent, dx, dy);
}
