#pragma once
// Turns a dialog or form template (resources/dlgtemplate.h) into real
// controls, and the dialog base that every dialog of the program builds on.
//
// Positions go through wx's dialog-unit conversion from the font of the
// template, so that a layout keeps its proportions on any desktop font.
// Template ids 1 and 2 (OK and Cancel) become wxID_OK and wxID_CANCEL, so
// that Enter and Escape work as users expect; every other id is kept.

#include <wx/dialog.h>
#include <wx/window.h>

#include <map>
#include <string>

#include "resources/dlgtemplate.h"

// The result codes of a modal dialog, as the program compares them.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// The wx window id of a template id (1 -> wxID_OK, 2 -> wxID_CANCEL, -1 -> wxID_ANY).
int WxIdOf(int templateId);

// The controls of a template, created as children of one window.
class CTemplateControls {
 public:
  // Gives parent the template's font (fontSize points where given) and
  // creates every control in template order (which is also the tab order).
  void Build(wxWindow* parent, const res::Dialog& tmpl, int fontSize = 0);

  // The control with that template id; nullptr when the template has none.
  wxWindow* Item(int id) const;
  template <class T>
  T* ItemAs(int id) const {
    return dynamic_cast<T*>(Item(id));
  }

  // Text of a static, edit, button, check box or the selected entry of a
  // drop-down, in Windows-1252.
  void SetText(int id, const std::string& cp1252) const;
  std::string GetText(int id) const;
  void Enable(int id, bool enable) const;
  void Show(int id, bool show) const;

  // The template rectangle of a control in pixels of the parent.
  wxRect PixelRect(int id) const;
  wxWindow* Parent() const { return parent_; }

 private:
  wxWindow* parent_ = nullptr;
  const res::Dialog* tmpl_ = nullptr;
  std::map<int, wxWindow*> byId_;
};

// A modal dialog made from a template. Derived dialogs fill their controls
// in OnInitDialog and take the values in OnOK, as the program's dialogs are
// written; DoModal answers kIdOk or kIdCancel. A template too big for the
// screen the dialog opens on is laid out at a smaller font, so that it fits.
class CTemplateDialog : public wxDialog {
 public:
  CTemplateDialog(wxWindow* parent, const res::Dialog& tmpl);

  // Runs the dialog: OnInitDialog, then the modal loop. kIdOk or kIdCancel.
  virtual int DoModal();

  wxWindow* Item(int id) const { return controls_.Item(id); }
  template <class T>
  T* ItemAs(int id) const {
    return controls_.ItemAs<T>(id);
  }
  void SetItemText(int id, const std::string& cp1252) const { controls_.SetText(id, cp1252); }
  std::string GetItemText(int id) const { return controls_.GetText(id); }
  void EnableItem(int id, bool enable) const { controls_.Enable(id, enable); }
  const CTemplateControls& Controls() const { return controls_; }

  // Ends the modal loop with kIdOk or kIdCancel. A dialog that a test shows
  // without a modal loop is hidden and keeps the result (GetReturnCode).
  void EndDialog(int result);

  // Runs OnInitDialog once; DoModal does this itself. Tests call it to drive
  // a dialog shown without a modal loop.
  bool Initialize();

 protected:
  // Called once before the dialog is shown. Return value as the framework's
  // (true: the default focus).
  virtual bool OnInitDialog() { return true; }
  // OK button and Enter: the default closes with kIdOk.
  virtual void OnOK() { EndDialog(kIdOk); }
  // Cancel button, Escape and the close box: the default closes with kIdCancel.
  virtual void OnCancel() { EndDialog(kIdCancel); }

 private:
  void OnButtonOk(wxCommandEvent& event);
  void OnButtonCancel(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnCharHook(wxKeyEvent& event);

  CTemplateControls controls_;
  bool initialized_ = false;
};

// Creates a dialog of type T with parent, runs it modally and destroys it;
// kIdOk or kIdCancel.
template <class T>
int RunModal(wxWindow* parent) {
  auto* dlg = new T(parent);
  const int result = dlg->DoModal();
  dlg->Destroy();
  return result;
}
