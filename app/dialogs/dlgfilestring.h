#pragma once
// The name-format dialog: edits one user's format string for data-file
// names and lists the codes that the channels replace in it.

#include <string>

#include "grid/templatedlg.h"

class CDlgFileString : public CTemplateDialog {
 public:
  explicit CDlgFileString(wxWindow* pParent);

  using CTemplateDialog::DoModal;
  // Runs the dialog on format; only OK gives format the field's text.
  // kIdOk or kIdCancel.
  int DoModal(std::string& format);

  const std::string& GetFormat() const { return m_strFormat; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::string m_strFormat;
};
