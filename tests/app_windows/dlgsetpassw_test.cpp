#include "app/dialogs/dlgsetpassw.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/textctrl.h>

#include <string>

#include "resources/tmpl_setpassw.h"
#include "settings/user.h"
#include "support/temp_dir.h"
#include "window_wait.h"

namespace {

class PasswordDialog : public ::testing::Test {
 protected:
  ~PasswordDialog() override { g_UserList.RemoveAll(); }
  // A user list file whose administrator password is the given one.
  void StorePassword(const std::string& password) {
    const std::string file = dir_.file("KELVIX.USR");
    ASSERT_TRUE(WriteFileBytes(file, "[ADMIN]\r\nPassword=" + password + "\r\n[USER-1]\r\nShortName=MM\r\n"));
    g_UserList.SetDefaultPassword("");
    ASSERT_EQ(g_UserList.Load(file.c_str()), 0);
    ASSERT_EQ(g_UserList.GetAdminPassword(), password);
  }
  // Types the text and presses OK; the dialog's result.
  int Enter(const std::string& typed, bool* masked = nullptr, bool* focused = nullptr) {
    auto* dlg = new CDlgSetPassw(nullptr);
    dlg->Initialize();
    dlg->Show();
    auto* edit = dlg->ItemAs<wxTextCtrl>(IDC_PASSWORD);
    if (masked != nullptr) *masked = edit->HasFlag(wxTE_PASSWORD);
    // Once the dialog holds the keyboard, the field has it.
    if (focused != nullptr) *focused = ShownWithKeyboard(dlg) && wxWindow::FindFocus() == edit;
    EXPECT_EQ(edit->GetValue(), wxString());
    dlg->SetItemText(IDC_PASSWORD, typed);
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    dlg->Item(1)->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(dlg->IsShown());
    const int result = dlg->GetReturnCode();
    dlg->Destroy();
    return result;
  }
  TempDir dir_;
};

TEST_F(PasswordDialog, RightPasswordInAnyCaseOnly) {
  StorePassword("Qelum");
  bool masked = false;
  bool focused = false;
  EXPECT_EQ(Enter("Qelum", &masked, &focused), kIdOk);
  EXPECT_TRUE(masked);
  EXPECT_TRUE(focused);
  EXPECT_EQ(Enter("QELUM"), kIdOk);
  EXPECT_EQ(Enter("Qelum "), kIdCancel);
  EXPECT_EQ(Enter(""), kIdCancel);
  EXPECT_EQ(Enter("falsch"), kIdCancel);
}

TEST_F(PasswordDialog, EmptyStoredPasswordLetsNobodyIn) {
  StorePassword("");
  EXPECT_EQ(Enter(""), kIdCancel);
  EXPECT_EQ(Enter(" "), kIdCancel);
}

}  // namespace
