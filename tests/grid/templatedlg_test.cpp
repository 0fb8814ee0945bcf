#include "grid/templatedlg.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

namespace {

constexpr res::Control kControls[] = {
    {1, res::Kind::DefButton, "OK", 100, 7, 50, 14},
    {2, res::Kind::Button, "Cancel", 100, 24, 50, 14},
    {1001, res::Kind::Edit, "", 7, 7, 80, 12, res::kReadOnly},
    {1002, res::Kind::DropList, "", 7, 24, 80, 60, res::kDisabled},
    {-1, res::Kind::Static, "Größe", 7, 40, 80, 8},
};
constexpr res::Dialog kDialog{200, "Prüfung", 160, 60, 8, kControls};

TEST(TemplateDialog, BuildsControlsWithIdsTextsAndStates) {
  CTemplateDialog dlg(nullptr, kDialog);
  EXPECT_EQ(dlg.GetTitle(), wxString(L"Prüfung"));
  ASSERT_NE(dlg.Item(1), nullptr);
  EXPECT_EQ(dlg.Item(1)->GetId(), wxID_OK);
  EXPECT_EQ(dlg.Item(2)->GetId(), wxID_CANCEL);
  auto* edit = dlg.ItemAs<wxTextCtrl>(1001);
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(edit->IsEditable());
  EXPECT_FALSE(dlg.Item(1002)->IsEnabled());
  EXPECT_EQ(dlg.Item(-1), nullptr);

  dlg.SetItemText(1001, "Kanäle");
  EXPECT_EQ(edit->GetValue(), wxString(L"Kanäle"));
  EXPECT_EQ(dlg.GetItemText(1001), "Kan\xE4le");

  // Dialog units scale with the font: the OK button stands right of the edit.
  EXPECT_GT(dlg.Item(1)->GetPosition().x, edit->GetPosition().x + edit->GetSize().x);
  dlg.Destroy();
}

TEST(TemplateDialog, OkAndCancelEndWithTheirResult) {
  for (int id : {wxID_OK, wxID_CANCEL}) {
    CTemplateDialog* dlg = new CTemplateDialog(nullptr, kDialog);
    dlg->Initialize();
    dlg->Show();
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dlg->FindWindow(id));
    dlg->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(dlg->GetReturnCode(), id == wxID_OK ? kIdOk : kIdCancel);
    EXPECT_FALSE(dlg->IsShown());
    dlg->Destroy();
  }
}

}  // namespace
