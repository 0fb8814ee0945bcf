#pragma once
// Information on the controller's CAN connection: channel name, configured
// bit rate, bus status, error count and the CAN layer's information and error
// lines, as they stand when the dialog opens. "Start CAN" and "Stop CAN" open
// and close the connection through the controller.

#include <string>

#include "grid/templatedlg.h"

class wxComboBox;
class wxListBox;

class DlgCanIfc : public CTemplateDialog {
 public:
  explicit DlgCanIfc(wxWindow* parent);

  // Runs the dialog on the channel name and bit-rate text; only when it ends
  // with kIdOk are both copied back.
  using CTemplateDialog::DoModal;
  int DoModal(std::string& strInterface, std::string& strBaudrate);

  std::string m_strInterface;
  std::string m_strBaudrate;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void FillInfoList(const std::string& text);
  void FillErrorList(const std::string& text);
  void OnStartCan(wxCommandEvent& event);
  void OnStopCan(wxCommandEvent& event);

  wxListBox* m_lbInfo = nullptr;
  wxListBox* m_lbError = nullptr;
  wxComboBox* m_cbBaudrate = nullptr;
  std::string m_strChanStatus;
  std::string m_strChanName;
  std::string m_strErrorCount;
};
