#include "app/dialogs/pathdialog.h"

#include <wx/app.h>
#include <wx/dirctrl.h>
#include <wx/filefn.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>

#include "grid/wxtext.h"
#include "resources/tmpl_pathdialog.h"
#include "tools_source/pathcheck.h"
#include "tools_source/strtools.h"

CPathDialogSub::CPathDialogSub(CPathDialog* owner, wxWindow* parent)
    : CTemplateDialog(parent, kTmplPathDialog), m_pPathDialog(owner) {
  // The tree takes the place of its placeholder.
  const wxRect rect = Controls().PixelRect(IDC_PATH_TREE);
  Item(IDC_PATH_TREE)->Hide();
  m_tree = new wxGenericDirCtrl(this, wxID_ANY, wxString(), rect.GetPosition(), rect.GetSize(),
                                wxDIRCTRL_DIR_ONLY | wxDIRCTRL_3D_INTERNAL);
  // Keep the tab order of the template: edit field, tree, buttons.
  m_tree->MoveAfterInTabOrder(Item(IDC_PATH_EDIT));
  Bind(wxEVT_TEXT, &CPathDialogSub::OnEditChange, this, IDC_PATH_EDIT);
  m_tree->Bind(wxEVT_DIRCTRL_SELECTIONCHANGED, &CPathDialogSub::OnSelChanged, this);
}

wxTextCtrl* CPathDialogSub::GetEdit() const { return ItemAs<wxTextCtrl>(IDC_PATH_EDIT); }

bool CPathDialogSub::OnInitDialog() {
  CPathDialog& d = *m_pPathDialog;
  if (d.m_bHasCaption) SetTitle(ToWx(d.m_strCaption));
  SetItemText(IDC_PATH_TITLE, d.m_strTitle);
  Controls().Show(IDC_PATH_STATUS, false);
  EnableItem(1, false);
  const wxString initial = d.m_bHasInitialFolder ? PathToWx(d.m_strInitialFolder) : wxGetCwd();
  m_tree->SetPath(initial);
  // Selecting the item that the tree already has selected (its root, "/")
  // sends no change: the field is filled from the selection here.
  ShowSelectedFolder();
  GetEdit()->SetFocus();
  return true;
}

void CPathDialogSub::OnSelChanged(wxTreeEvent&) { ShowSelectedFolder(); }

void CPathDialogSub::ShowSelectedFolder() {
  wxString path = m_tree->GetPath();
  const bool usable = !path.empty() && path[0] == '/';
  if (!usable) path.clear();
  EnableItem(1, usable);
  SetItemText(IDC_PATH_STATUS, FromWx(path));
  GetEdit()->SetValue(path);  // reaches OnEditChange
}

void CPathDialogSub::OnEditChange(wxCommandEvent&) {
  const std::string text = FromWx(GetEdit()->GetValue());
  CopyFixedField(m_pPathDialog->m_szPath, sizeof m_pPathDialog->m_szPath, text.c_str());
  EnableItem(1, !text.empty());
}

void CPathDialogSub::OnOK() {
  // The whole text is checked: a path too long to keep is refused, not cut,
  // and so is one with characters that the program cannot keep.
  std::string text;
  const bool storable = PathFromWx(GetEdit()->GetValue(), &text);
  CopyFixedField(m_pPathDialog->m_szPath, sizeof m_pPathDialog->m_szPath, text.c_str());
  if (!storable) {
    pathcheck::TellUnstorablePath(text.c_str());
    GetEdit()->SetFocus();
  } else if (pathcheck::ConfirmFolder(text.c_str()) == pathcheck::kFolderOk) {
    m_pPathDialog->m_bOK = TRUE;
    EndDialog(kIdOk);
  } else {
    GetEdit()->SetFocus();
  }
}

CPathDialog::CPathDialog(LPCSTR caption, LPCSTR title, LPCSTR initialFolder, wxWindow* parent)
    : m_strCaption(caption != nullptr ? caption : ""),
      m_bHasCaption(caption != nullptr),
      m_strTitle(title != nullptr ? title : ""),
      m_strInitialFolder(initialFolder != nullptr ? initialFolder : ""),
      m_bHasInitialFolder(initialFolder != nullptr),
      m_szPath{},
      m_pOwnerWnd(parent != nullptr ? wxGetTopLevelParent(parent)
                                    : (wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr)),
      m_bOK(FALSE),
      m_sub(nullptr) {}

CPathDialog::~CPathDialog() { DestroySub(); }

void CPathDialog::DestroySub() {
  if (m_sub != nullptr) {
    m_sub->Destroy();
    m_sub = nullptr;
  }
}

CPathDialogSub* CPathDialog::CreateSub() {
  DestroySub();
  m_bOK = FALSE;
  m_sub = new CPathDialogSub(this, m_pOwnerWnd);
  return m_sub;
}

int CPathDialog::DoModal() {
  if (m_sub == nullptr) CreateSub();
  m_bOK = FALSE;
  m_sub->DoModal();
  DestroySub();
  return m_bOK ? 1 : -1;
}

int CPathDialog::ConfirmFolder(LPCSTR path) { return pathcheck::ConfirmFolder(path); }
int CPathDialog::CheckFolder(LPCSTR path, BOOL validateOnly) { return pathcheck::CheckFolder(path, validateOnly); }
BOOL CPathDialog::IsFolderNameValid(LPCSTR name) { return pathcheck::IsFolderNameValid(name); }
int CPathDialog::AppendFolder(char* path, LPCSTR folder) { return pathcheck::AppendFolder(path, folder); }
