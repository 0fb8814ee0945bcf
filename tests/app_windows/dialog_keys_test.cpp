// Keys as a user presses them on the program's dialogs.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>

#include <functional>

#include "app/dialogs/dlghardware.h"
#include "app/dialogs/dlgsetpassw.h"
#include "resources/tmpl_setpassw.h"
#include "window_wait.h"

namespace {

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
    ASSERT_TRUE(ShownWithKeyboard(dlg)) << dlg->GetTitle();
    ASSERT_TRUE(YieldUntil([&] {
      return wxWindow::FindFocus() != nullptr && wxGetTopLevelParent(wxWindow::FindFocus()) == dlg;
    })) << dlg->GetTitle();
    wxUIActionSimulator().Char(WXK_ESCAPE);
    EXPECT_TRUE(YieldUntil([&] { return !dlg->IsShown(); })) << dlg->GetTitle();
    EXPECT_EQ(dlg->GetReturnCode(), kIdCancel) << dlg->GetTitle();
    dlg->Destroy();
    wxTheApp->ProcessIdle();
  }
}

}  // namespace
