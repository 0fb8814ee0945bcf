#include "app/dialogs/dlghardware.h"

#include <wx/treectrl.h>

#include "app/dialogs/dialogs.h"
#include "app/dialogs/hardwarelines.h"
#include "grid/wxtext.h"
#include "measure/qorn_meas.h"
#include "resources/tmpl_hardware.h"

CDlgHardware::CDlgHardware(wxWindow* parent) : CTemplateDialog(parent, kTmplHardware) {
  m_tree = ItemAs<wxTreeCtrl>(IDC_HW_TREE);
  Bind(wxEVT_BUTTON, &CDlgHardware::OnReadAgain, this, IDC_HW_READAGAIN);
}

bool CDlgHardware::OnInitDialog() {
  m_pEeprom = g_Measure.m_pEeprom.get();
  FillTree();
  return true;
}

// Filled once: a read that ends while the dialog is open shows next time.
void CDlgHardware::FillTree() {
  m_tree->DeleteAllItems();
  if (m_pEeprom == nullptr) return;
  const wxTreeItemId top = m_tree->AddRoot(wxString());
  for (const HardwareBranch& branch : HardwareTreeLines(m_pEeprom)) {
    const wxTreeItemId root = m_tree->AppendItem(top, ToWx(branch.root));
    for (const std::string& line : branch.lines) m_tree->AppendItem(root, ToWx(line));
  }
  wxTreeItemIdValue cookie;
  for (wxTreeItemId root = m_tree->GetFirstChild(top, cookie); root.IsOk(); root = m_tree->GetNextChild(top, cookie)) {
    if (m_tree->HasChildren(root)) m_tree->Expand(root);
  }
}

void CDlgHardware::OnReadAgain(wxCommandEvent&) {
  g_Measure.m_bReadEeprom = 1;
  OnOK();
}

int RunHardwareDialog(wxWindow* parent) {
  return RunModal<CDlgHardware>(parent);
}
