#pragma once
// "Setup Messung": the controller's measuring interval, autosave interval,
// averages, error value and trigger mode, changed by an administrator while
// nothing measures; OK hands them to the controller, the module and the
// configuration file. "CAN Info" opens the CAN interface dialog.

#include <string>

#include "app/dialogs/setmeasfields.h"
#include "grid/templatedlg.h"

class wxChoice;

class CDlgSetMeas : public CTemplateDialog {
 public:
  explicit CDlgSetMeas(wxWindow* parent);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnCanInfo(wxCommandEvent& event);

  wxChoice* m_cbTrigger = nullptr;
  SetMeasValues m_values;
  std::string m_strLockState;
  std::string m_strBaudrate;
  std::string m_strInterface;
  bool m_bUnlocked = false;
};
