#pragma once
// "Passwort Eingabe": asks for the administrator password and ends with kIdOk
// exactly when it is right; the caller grants the right and says so.

#include <string>

#include "grid/templatedlg.h"

class CDlgSetPassw : public CTemplateDialog {
 public:
  explicit CDlgSetPassw(wxWindow* parent);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::string m_strPassword;  // kept only until the dialog ends
};
