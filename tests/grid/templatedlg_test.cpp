/*
 * Tests a dialog built from a fixed template of controls: ids 1 and 2 become wxID_OK and
 * wxID_CANCEL, flags make controls read-only or disabled, item text is set and read back, and
 * template positions in dialog units scale with the font. kControls and kDialog describe one small
 * dialog used by the first two tests. The third builds a template larger than the screen and
 * expects the dialog to lay it out at a smaller font so that the window and both buttons fit.
 */
#include "grid/templatedlg.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/textctrl.h>

namespace {

// Each row gives id, kind, text, x, y, width, height and optional flags; the static with id -1
// cannot be looked up by Item.
constexpr res::Control kControls[] = {
    {1, res::Kind::DefButton, "OK", 100, 7, 50, 14},
    {2, res::Kind::Button, "Cancel", 100, 24, 50, 14},
    {1001, res::Kind::Edit, "", 7, 7, 80, 12, res::kReadOnly},
    {1002, res::Kind::DropList, "", 7, 24, 80, 60, res::kDisabled},
    {-1, res::Kind::Static, "Größe", 7, 40, 80, 8},
};
// The 8 is the font point size; the small template keeps it since it fits the screen.
constexpr res::Dialog kDialog{200, "Prüfung", 160, 60, 8, kControls};

TEST(TemplateDialog, BuildsControlsWithIdsTextsAndStates) {
  CTemplateDialog dlg(nullptr, kDialog);
  EXPECT_EQ(dlg.GetTitle(), wxString(L"Prüfung"));
  ASSERT_NE(dlg.Item(1), nullptr);
  EXPECT_EQ(dlg.Item(1)->GetId(), wxID_OK);
  EXPECT_EQ(dlg.Item(2)->GetId(), wxID_CANCEL);
  // ItemAs hands back the control as the given wx type, or null when it is none.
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
  // Each button, pressed through its own handler, must end the dialog with the matching result and
  // hide it.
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

// A template bigger than the screen at its font is laid out at a smaller one:
// the dialog fits the screen with its buttons; one that fits keeps its font.
TEST(TemplateDialog, FitsTheScreenItOpensOn) {
  const wxRect screen = wxDisplay(0u).GetClientArea();
  wxDialog probe(nullptr, wxID_ANY, "");
  probe.SetFont(wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS)));
  // The template is a quarter larger than the screen's client area at an 8-point font, converted
  // into dialog units.
  const wxSize big = probe.ConvertPixelsToDialog(wxSize(screen.width * 5 / 4, screen.height * 5 / 4));
  probe.Destroy();
  // Each button sits 57 units from the right edge (50 wide plus 7 margin); OK sits 21 units above
  // the bottom (14 high plus 7).
  const res::Control buttons[] = {
      {1, res::Kind::DefButton, "OK", big.x - 57, big.y - 21, 50, 14},
      {2, res::Kind::Button, "Cancel", big.x - 57, 7, 50, 14},
  };
  const res::Dialog tooBig{201, "Gro\xDF", big.x, big.y, 8, buttons};
  CTemplateDialog dlg(nullptr, tooBig);
  // A point size below 8 shows the dialog chose a smaller font to fit.
  EXPECT_LT(dlg.GetFont().GetPointSize(), 8);
  EXPECT_LE(dlg.GetSize().x, screen.width);
  EXPECT_LE(dlg.GetSize().y, screen.height);
  const wxRect client(dlg.GetClientSize());
  for (int id : {1, 2}) EXPECT_TRUE(client.Contains(dlg.Item(id)->GetRect())) << id;
  dlg.Destroy();

  CTemplateDialog small(nullptr, kDialog);
  EXPECT_EQ(small.GetFont().GetPointSize(), 8);
  small.Destroy();
}

}  // namespace
