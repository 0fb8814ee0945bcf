#include "grid/templatedlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/artprov.h>
#include <wx/listbox.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "grid/screenarea.h"
#include "grid/wxtext.h"

int WxIdOf(int templateId) {
  switch (templateId) {
    case 1: return wxID_OK;
    case 2: return wxID_CANCEL;
    case -1: return wxID_ANY;
    default: return templateId;
  }
}

namespace {

wxWindow* CreateControl(wxWindow* parent, const res::Control& c, const wxRect& r) {
  const int id = WxIdOf(c.id);
  const wxString text = ToWx(c.text);
  const wxPoint pos = r.GetPosition();
  const wxSize size = r.GetSize();
  switch (c.kind) {
    case res::Kind::Static: {
      long style = wxST_NO_AUTORESIZE;
      if (c.style & res::kCenter) style |= wxALIGN_CENTRE_HORIZONTAL;
      if (c.style & res::kRight) style |= wxALIGN_RIGHT;
      return new wxStaticText(parent, id, text, pos, size, style);
    }
    case res::Kind::Edit: {
      long style = 0;
      if (c.style & res::kReadOnly) style |= wxTE_READONLY;
      if (c.style & res::kCenter) style |= wxTE_CENTRE;
      if (c.style & res::kPassword) style |= wxTE_PASSWORD;
      if (c.style & res::kMultiline) style |= wxTE_MULTILINE;
      return new wxTextCtrl(parent, id, text, pos, size, style);
    }
    case res::Kind::Button:
    case res::Kind::DefButton: {
      auto* b = new wxButton(parent, id, text, pos, size);
      if (c.kind == res::Kind::DefButton) b->SetDefault();
      return b;
    }
    case res::Kind::GroupBox:
      return new wxStaticBox(parent, id, text, pos, size);
    case res::Kind::CheckBox:
      return new wxCheckBox(parent, id, text, pos, size);
    case res::Kind::DropList: {
      // The template's height is that of the open list; the closed box has
      // its natural height.
      long style = (c.style & res::kSort) ? wxCB_SORT : 0;
      return new wxChoice(parent, id, pos, wxSize(size.x, -1), 0, nullptr, style);
    }
    case res::Kind::DropDown: {
      long style = wxCB_DROPDOWN | ((c.style & res::kSort) ? wxCB_SORT : 0);
      return new wxComboBox(parent, id, text, pos, wxSize(size.x, -1), 0, nullptr, style);
    }
    case res::Kind::ListBox: {
      long style = wxLB_SINGLE;
      if (c.style & res::kAlwaysVScroll) style |= wxLB_ALWAYS_SB;
      if (c.style & res::kSort) style |= wxLB_SORT;
      return new wxListBox(parent, id, pos, size, 0, nullptr, style);
    }
    case res::Kind::TreeView:
      return new wxTreeCtrl(parent, id, pos, size,
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_DEFAULT_STYLE);
    case res::Kind::Icon:
      return new wxStaticBitmap(parent, id, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX),
                                pos, size);
  }
  return nullptr;
}

// Room on the screen for the desktop's title bar and border of a dialog.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;
constexpr int kSmallestFontSize = 6;

// The template's font, or a smaller one where the dialog would not fit the
// screen it opens on (whose buttons would lie off it): dialog units scale
// with the font, so the whole dialog shrinks in proportion.
int FittingFontSize(wxWindow* dlg, wxWindow* parent, const res::Dialog& tmpl) {
  const wxRect screen = ScreenAreaOf(parent);
  int size = tmpl.fontSize;
  for (; size > kSmallestFontSize; --size) {
    dlg->SetFont(wxFont(wxFontInfo(size).Family(wxFONTFAMILY_SWISS)));
    const wxSize need = dlg->ConvertDialogToPixels(wxSize(tmpl.cx, tmpl.cy));
    if (need.x + kFrameWidth <= screen.width && need.y + kFrameHeight <= screen.height) break;
  }
  return size;
}

}  // namespace

void CTemplateControls::Build(wxWindow* parent, const res::Dialog& tmpl, int fontSize) {
  parent_ = parent;
  tmpl_ = &tmpl;
  wxFont font(wxFontInfo(fontSize > 0 ? fontSize : tmpl.fontSize).Family(wxFONTFAMILY_SWISS));
  parent->SetFont(font);
  for (const res::Control& c : tmpl.controls) {
    const wxPoint pos = parent->ConvertDialogToPixels(wxPoint(c.x, c.y));
    const wxSize size = parent->ConvertDialogToPixels(wxSize(c.cx, c.cy));
    wxWindow* w = CreateControl(parent, c, wxRect(pos, size));
    if (w == nullptr) continue;
    if (c.style & res::kDisabled) w->Disable();
    if (c.style & res::kHidden) w->Hide();
    if (c.id != -1) byId_[c.id] = w;
  }
}

wxWindow* CTemplateControls::Item(int id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

void CTemplateControls::SetText(int id, const std::string& cp1252) const {
  wxWindow* w = Item(id);
  if (w == nullptr) return;
  const wxString text = ToWx(cp1252);
  if (auto* t = dynamic_cast<wxTextCtrl*>(w)) {
    t->ChangeValue(text);
  } else if (auto* c = dynamic_cast<wxComboBox*>(w)) {
    c->SetValue(text);
  } else if (auto* ch = dynamic_cast<wxChoice*>(w)) {
    ch->SetStringSelection(text);
  } else {
    w->SetLabel(text);
  }
}

std::string CTemplateControls::GetText(int id) const {
  wxWindow* w = Item(id);
  if (w == nullptr) return std::string();
  if (auto* t = dynamic_cast<wxTextCtrl*>(w)) return FromWx(t->GetValue());
  if (auto* c = dynamic_cast<wxComboBox*>(w)) return FromWx(c->GetValue());
  if (auto* ch = dynamic_cast<wxChoice*>(w)) return FromWx(ch->GetStringSelection());
  return FromWx(w->GetLabel());
}

void CTemplateControls::Enable(int id, bool enable) const {
  if (wxWindow* w = Item(id)) w->Enable(enable);
}

void CTemplateControls::Show(int id, bool show) const {
  if (wxWindow* w = Item(id)) w->Show(show);
}

wxRect CTemplateControls::PixelRect(int id) const {
  if (tmpl_ == nullptr || parent_ == nullptr) return wxRect();
  for (const res::Control& c : tmpl_->controls) {
    if (c.id == id) {
      return wxRect(parent_->ConvertDialogToPixels(wxPoint(c.x, c.y)),
                    parent_->ConvertDialogToPixels(wxSize(c.cx, c.cy)));
    }
  }
  return wxRect();
}

CTemplateDialog::CTemplateDialog(wxWindow* parent, const res::Dialog& tmpl)
    : wxDialog(parent, wxID_ANY, ToWx(tmpl.caption)) {
  controls_.Build(this, tmpl, FittingFontSize(this, parent, tmpl));
  SetClientSize(ConvertDialogToPixels(wxSize(tmpl.cx, tmpl.cy)));
  Bind(wxEVT_BUTTON, &CTemplateDialog::OnButtonOk, this, wxID_OK);
  Bind(wxEVT_BUTTON, &CTemplateDialog::OnButtonCancel, this, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, &CTemplateDialog::OnClose, this);
  SetEscapeId(wxID_CANCEL);
  // wx turns Escape into a click on the Cancel button only where there is
  // one; a dialog without (the password and hardware dialogs) closes all the
  // same, through OnCancel.
  Bind(wxEVT_CHAR_HOOK, &CTemplateDialog::OnCharHook, this);
  CentreOnParent();
}

bool CTemplateDialog::Initialize() {
  if (initialized_) return true;
  initialized_ = true;
  return OnInitDialog();
}

int CTemplateDialog::DoModal() {
  Initialize();
  const int result = ShowModal();
  return result == kIdOk ? kIdOk : kIdCancel;
}

void CTemplateDialog::EndDialog(int result) {
  if (IsModal()) {
    EndModal(result);
  } else {
    SetReturnCode(result);
    Hide();
  }
}

void CTemplateDialog::OnButtonOk(wxCommandEvent&) { OnOK(); }

void CTemplateDialog::OnButtonCancel(wxCommandEvent&) { OnCancel(); }

void CTemplateDialog::OnClose(wxCloseEvent&) { OnCancel(); }

void CTemplateDialog::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
    wxWindow* cancel = FindWindow(wxID_CANCEL);
    if (cancel == nullptr || !cancel->IsEnabled() || !cancel->IsShown()) {
      OnCancel();
      return;
    }
  }
  event.Skip();
}
