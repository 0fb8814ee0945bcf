#pragma once
// The about box: the program's version and revision.

#include "grid/templatedlg.h"

class wxWindow;

class CAboutDlg : public CTemplateDialog {
 public:
  explicit CAboutDlg(wxWindow* parent);

 protected:
  bool OnInitDialog() override;
};

// Runs the about box modally; kIdOk.
int RunAboutDialog(wxWindow* parent);
