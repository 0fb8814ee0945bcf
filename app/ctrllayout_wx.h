#pragma once
// The layout records on real wx controls.

#include <wx/gdicmn.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "app/ctrllayout.h"

// A wx window seen by the layout. Rectangles are taken from the windows'
// positions up to their top-level window, so that they hold before the
// windows are shown. A window that is gone has an empty rectangle and is
// not moved.
class CWxLayoutWnd : public CLayoutWnd {
 public:
  explicit CWxLayoutWnd(wxWindow* wnd = nullptr) : m_wnd(wnd) {}
  void SetWindow(wxWindow* wnd) { m_wnd = wnd; }
  wxWindow* GetWindow() const { return m_wnd; }

  RECT GetWindowRect() const override;
  void MoveWindow(int x, int y, int cx, int cy) override;

 private:
  wxWeakRef<wxWindow> m_wnd;
};

// A layout record with its two windows.
class CWxCtrlLayout : public CCtrlLayout {
 public:
  using CCtrlLayout::Attach;
  // As CCtrlLayout::Attach; a null window gives -1.
  int Attach(wxWindow* pCtrl, wxWindow* pParent, int dx, int dy);

 private:
  CWxLayoutWnd m_ctrl;
  CWxLayoutWnd m_parent;
};

// Where the client area of wnd begins inside its outer rectangle (its left
// and top border): the dx and dy that put controls into client coordinates.
wxPoint LayoutClientOffset(const wxWindow* wnd);
