#include "app/dialogs/dlgfilestring.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include "resources/tmpl_filestring.h"
#include "settings/user.h"

namespace {

// Where the parts of a code line start, in dialog units from the line's left
// edge: the code, what it stands for, its length.
constexpr int kColumnStart[] = {0, 30, 80};

// A label draws its tabs at the toolkit's tab stops, which do not line up in
// a proportional font: each part of a code line gets a label of its own.
void LayOutCodeLines(wxWindow* dlg) {
  wxWindowList children = dlg->GetChildren();
  for (wxWindow* child : children) {
    auto* line = dynamic_cast<wxStaticText*>(child);
    if (line == nullptr || !line->GetLabel().Contains('\t')) continue;
    const wxArrayString parts = wxStringTokenize(line->GetLabel(), "\t", wxTOKEN_RET_EMPTY_ALL);
    const wxRect rect = line->GetRect();
    for (size_t i = 0; i < parts.size() && i < std::size(kColumnStart); ++i) {
      const int x = dlg->ConvertDialogToPixels(wxPoint(kColumnStart[i], 0)).x;
      const int next = i + 1 < std::size(kColumnStart) ? dlg->ConvertDialogToPixels(wxPoint(kColumnStart[i + 1], 0)).x
                                                       : rect.width;
      auto* part = new wxStaticText(dlg, wxID_ANY, parts[i], wxPoint(rect.x + x, rect.y),
                                    wxSize(next - x, rect.height), wxST_NO_AUTORESIZE);
      part->MoveBeforeInTabOrder(line);
    }
    line->Hide();
  }
}

}  // namespace

CDlgFileString::CDlgFileString(wxWindow* pParent) : CTemplateDialog(pParent, kTmplFileString) {
  LayOutCodeLines(this);
}

int CDlgFileString::DoModal(std::string& format) {
  m_strFormat = format;
  const int result = CTemplateDialog::DoModal();
  format = m_strFormat;
  return result;
}

bool CDlgFileString::OnInitDialog() {
  // The field stops where the user list stops, so that nothing typed is cut on OK.
  ItemAs<wxTextCtrl>(IDC_FILESTRING_FORMAT)->SetMaxLength(CUserItem::kDataNameSize - 1);
  SetItemText(IDC_FILESTRING_FORMAT, m_strFormat);
  Item(IDC_FILESTRING_FORMAT)->SetFocus();
  return false;
}

void CDlgFileString::OnOK() {
  m_strFormat = GetItemText(IDC_FILESTRING_FORMAT);
  EndDialog(kIdOk);
}
