// In-cell editing: one text control of the kit's own, laid over the current
// cell while the table lets it edit, its keys filtered by the table.

#include <wx/clipbrd.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include "grid/ugctrl.h"
#include "grid/ugctrl_impl.h"

void CUGCtrl::CreateEditor(wxGrid* grid) {
  auto* editor = new wxTextCtrl(grid->GetGridWindow(), wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB | wxBORDER_SIMPLE);
  editor->Hide();
  m_editor = editor;
}

void CUGCtrl::SetCellEditor(wxWindow*) {}

int CUGCtrl::BeginCellEdit() { return BeginCellEditWithKey(0); }

int CUGCtrl::BeginCellEditWithKey(UINT key) {
  wxGrid* grid = m_grid.get();
  wxTextCtrl* editor = m_editor.get();
  if (grid == nullptr || editor == nullptr || m_editing) return 1;
  const int col = GetCurrentColumn();
  const int row = GetCurrentRow();
  if (!IsDataCell(col, row)) return 1;
  CUGCell cell;
  GetDisplayCell(col, row, &cell);
  if (cell.IsReadOnly() || cell.GetCellType() == UGCT_CHECKBOX) return 1;
  wxWindow* editWindow = editor;
  if (OnEditBegin(col, row, &editWindow) == 0) return 1;

  m_editing = true;
  m_editCol = col;
  m_editRow = row;
  grid->MakeCellVisible(row, col);
  editor->ChangeValue(ToWx(cell.Text()));
  bool replaced = false;
  if (key >= 0x20 || key == '\b') {
    UINT k = key;
    if (DeliverEditKey(&k)) {
      editor->ChangeValue(k == '\b' ? wxString() : KeyToWx(k));
      replaced = true;
    }
  }
  PlaceEditor();
  editor->Show();
  editor->SetFocus();
  if (replaced) {
    editor->SetInsertionPointEnd();
  } else {
    editor->SelectAll();
  }
  return 0;
}

BOOL CUGCtrl::IsEditing() const { return m_editing ? TRUE : FALSE; }

wxWindow* CUGCtrl::GetEditWindow() const { return m_editing ? m_editor.get() : nullptr; }

BOOL CUGCtrl::EndCellEdit(BOOL cancel) {
  if (!m_editing) return TRUE;
  if (m_ending) return FALSE;
  wxTextCtrl* editor = m_editor.get();
  if (editor == nullptr) {
    m_editing = false;
    return TRUE;
  }
  const std::string text = FromWx(editor->GetValue());
  m_ending = true;
  const int answer = OnEditEnd(m_editCol, m_editRow, editor, text.c_str(), cancel);
  m_ending = false;
  if (answer == 0) {
    // The user stays in the editor until the table takes the text.
    if (editor->IsShown()) editor->SetFocus();
    return FALSE;
  }
  const int col = m_editCol;
  const int row = m_editRow;
  const bool hadFocus = wxWindow::FindFocus() == editor;
  AbandonEdit();
  if (!cancel) SetCellText(col, row, text.c_str());
  RepaintCell(col, row);
  if (hadFocus) {
    if (wxGrid* grid = m_grid.get()) grid->SetFocus();
  }
  return TRUE;
}

void CUGCtrl::AbandonEdit() {
  m_editing = false;
  m_editCol = m_editRow = -1;
  if (wxTextCtrl* editor = m_editor.get()) editor->Hide();
}

void CUGCtrl::PlaceEditor() {
  wxTextCtrl* editor = m_editor.get();
  if (!m_editing || !m_grid || editor == nullptr) return;
  editor->SetSize(ShownCellRect(m_editCol, m_editRow));
}

bool CUGCtrl::DeliverEditKey(UINT* key) {
  wxWindow* editor = m_editor.get();
  return OnEditKey(m_editCol, m_editRow, editor, key) != 0;
}

void CUGCtrl::OnEditorKeyDown(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_TAB:
      EndCellEdit(FALSE);
      return;
    case WXK_ESCAPE:
      EndCellEdit(TRUE);
      return;
    default:
      event.Skip();
  }
}

// In a dialog Escape would close the dialog before the editor sees it.
void CUGCtrl::OnEditorCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE && m_editing) {
    EndCellEdit(TRUE);
    return;
  }
  event.Skip();
}

void CUGCtrl::OnEditorChar(wxKeyEvent& event) {
  const wxChar ch = event.GetUnicodeKey();
  if (ch == WXK_NONE || event.GetModifiers() & (wxMOD_CONTROL | wxMOD_ALT)) {
    event.Skip();  // cursor keys and the editor's own shortcuts
    return;
  }
  UINT key = KeyFromWx(ch);
  const UINT typed = key;
  if (!DeliverEditKey(&key)) return;
  if (key == typed) {
    event.Skip();
  } else if (wxTextCtrl* editor = m_editor.get()) {
    editor->WriteText(KeyToWx(key));
  }
}

// Pasted text passes the key filter character by character.
void CUGCtrl::OnEditorPaste(wxClipboardTextEvent&) {
  wxTextCtrl* editor = m_editor.get();
  wxString pasted;
  if (editor == nullptr || !wxTheClipboard->Open()) return;
  if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data)) pasted = data.GetText();
  }
  wxTheClipboard->Close();
  // Each accepted character goes in at once, so that the filter sees the
  // text grow and a length limit holds as it does for typed keys.
  for (wxUniChar ch : pasted) {
    if (ch < 0x20) continue;  // line breaks and tabs have no place in a cell
    UINT key = KeyFromWx(ch);
    if (DeliverEditKey(&key)) editor->WriteText(KeyToWx(key));
  }
}

// Leaving the editor ends editing; a refusal keeps it open.
void CUGCtrl::OnEditorKillFocus(wxFocusEvent& event) {
  event.Skip();
  wxTextCtrl* editor = m_editor.get();
  if (editor == nullptr) return;
  editor->CallAfter([this] {
    wxTextCtrl* ed = m_editor.get();
    if (m_editing && !m_ending && ed != nullptr && wxWindow::FindFocus() != ed) EndCellEdit(FALSE);
  });
}

// The editor follows its cell when the cells scroll, once they have.
void CUGCtrl::OnCellsScrolled(wxScrollWinEvent& event) {
  event.Skip();
  if (wxGrid* grid = m_grid.get()) grid->CallAfter([this] { PlaceEditor(); });
}

void CUGCtrl::OnCellsWheel(wxMouseEvent& event) {
  event.Skip();
  if (wxGrid* grid = m_grid.get()) grid->CallAfter([this] { PlaceEditor(); });
}
