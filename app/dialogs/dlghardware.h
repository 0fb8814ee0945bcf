#pragma once
// "Übersicht Hardware": the module's EEPROM image as the controller last read
// it, one tree line per field; "Neu lesen" asks for a new read and closes.

#include "grid/templatedlg.h"

class CEepromImage;
class wxTreeCtrl;

class CDlgHardware : public CTemplateDialog {
 public:
  explicit CDlgHardware(wxWindow* parent);

  wxTreeCtrl* Tree() const { return m_tree; }

 protected:
  bool OnInitDialog() override;

 private:
  void FillTree();
  void OnReadAgain(wxCommandEvent& event);

  const CEepromImage* m_pEeprom = nullptr;  // the controller's, borrowed
  wxTreeCtrl* m_tree = nullptr;
};
