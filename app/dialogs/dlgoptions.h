#pragma once
// "Programm Optionen": version, screen resolution, the user directory and the
// program's file paths. It stores nothing; "Default" resets the program
// options, which takes the administrator right away at once.

#include <string>

#include "grid/templatedlg.h"

// "Bildschirm Auflösung (BxH): <width> x <height>", "--" without a screen.
std::string ScreenSizeText(int width, int height);

class CDlgOptions : public CTemplateDialog {
 public:
  explicit CDlgOptions(wxWindow* parent);

 protected:
  bool OnInitDialog() override;

 private:
  void FillFields();
  void OnDefault(wxCommandEvent& event);

  std::string m_strUserDir;
  std::string m_strReportFile;
  std::string m_strScreenSize;
  std::string m_strVersion;
  std::string m_strOptionsFile;
  std::string m_strConfigFile;
  std::string m_strUserListFile;
};
