// Keys as a user presses them on the program's dialogs.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>

#include <functional>

#include "app/dialogs/dlghardware.h"
#include "app/dialogs/dlgsetpassw.h"
#include "resources/tmpl_setpassw.h"

namespace {

void Settle() {
  for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
}

// Neither dialog has a Cancel button; Escape ends both as Cancel would.
TEST(DialogKeys, EscapeClosesDialogsWithoutCancelButton) {
  const std::function<CTemplateDialog*()> makers[] = {
      [] { return new CDlgSetPassw(nullptr); },
      [] { return new CDlgHardware(nullptr); },
  };
  for (const auto& make : makers) {
    CTemplateDialog* dlg = make();
    ASSERT_EQ(dlg->FindWindow(wxID_CANCEL), nullptr);
    dlg->Initialize();
    dlg->SetReturnCode(0);
    dlg->Show();
    dlg->Raise();
    Settle();
    ASSERT_NE(wxWindow::FindFocus(), nullptr);
    ASSERT_EQ(wxGetTopLevelParent(wxWindow::FindFocus()), dlg);
    wxUIActionSimulator().Char(WXK_ESCAPE);
    Settle();
    EXPECT_FALSE(dlg->IsShown()) << dlg->GetTitle();
    EXPECT_EQ(dlg->GetReturnCode(), kIdCancel) << dlg->GetTitle();
    dlg->Destroy();
    Settle();
  }
}

}  // namespace
