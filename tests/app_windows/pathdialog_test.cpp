#include "app/dialogs/pathdialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dirctrl.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>
#include <vector>

#include "grid/wxtext.h"
#include "resources/tmpl_pathdialog.h"
#include "support/name_forms.h"
#include "support/scripted_msgbox.h"
#include "support/temp_dir.h"
#include "tools_source/pathcheck.h"
#include "window_wait.h"

namespace {

bool OkEnabled(CPathDialogSub* sub) { return sub->Item(1)->IsEnabled(); }

void PressOk(CPathDialogSub* sub) {
  wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
  click.SetEventObject(sub->Item(1));
  sub->Item(1)->GetEventHandler()->ProcessEvent(click);
}

TEST(PathDialog, EditFollowsTheTreeAndOkNeedsText) {
  TempDir tmp;
  std::filesystem::create_directory(tmp.file("Daten"));
  CPathDialog dlg("Benutzer Verzeichnis auswählen...", "Ordner wählen", tmp.path().c_str());
  CPathDialogSub* sub = dlg.CreateSub();
  sub->Initialize();
  // On the screen, so that the pointer's click reaches it.
  ASSERT_TRUE(ShownWithKeyboard(sub));

  EXPECT_EQ(sub->GetTitle(), wxString(L"Benutzer Verzeichnis auswählen..."));
  EXPECT_EQ(sub->GetEdit()->GetValue(), wxString(tmp.path()));  // the initial folder is selected
  EXPECT_TRUE(OkEnabled(sub));

  // A click on a folder of the tree puts its path into the edit field.
  wxTreeCtrl* tree = sub->GetTree()->GetTreeCtrl();
  tree->Expand(tree->GetSelection());
  wxTreeItemIdValue cookie;
  const wxTreeItemId child = tree->GetFirstChild(tree->GetSelection(), cookie);
  ASSERT_TRUE(child.IsOk());
  ASSERT_EQ(tree->GetItemText(child), "Daten");
  tree->ScrollTo(child);
  wxRect box;
  ASSERT_TRUE(tree->GetBoundingRect(child, box, true));
  wxUIActionSimulator sim;
  const wxPoint at = tree->ClientToScreen(box.GetPosition() + wxPoint(box.width / 2, box.height / 2));
  sim.MouseMove(at);
  ASSERT_TRUE(YieldUntil([&] { return wxGetMousePosition() == at; }));
  sim.MouseClick();
  EXPECT_TRUE(YieldUntil([&] { return sub->GetEdit()->GetValue() == wxString(tmp.file("Daten")); }))
      << sub->GetEdit()->GetValue();
  EXPECT_EQ(dlg.GetPath(), tmp.file("Daten"));

  sub->GetEdit()->SetValue("");
  EXPECT_FALSE(OkEnabled(sub));
  sub->GetEdit()->SetValue("/");  // one character is enough, complete or not
  EXPECT_TRUE(OkEnabled(sub));
}

// Whatever folder the chooser starts on, the root included, is selected with
// its path in the edit field, and OK takes it.
TEST(PathDialog, InitialFolderIsInTheEditFieldWithOkEnabled) {
  TempDir tmp;
  for (const std::string& start : {std::string("/"), tmp.path()}) {
    SCOPED_TRACE(start);
    CPathDialog dlg(nullptr, "", start.c_str());
    CPathDialogSub* sub = dlg.CreateSub();
    sub->Initialize();
    sub->Show();
    wxYield();
    EXPECT_EQ(sub->GetEdit()->GetValue(), wxString(start));
    EXPECT_EQ(dlg.GetPath(), start);
    EXPECT_TRUE(OkEnabled(sub));
    sub->SetReturnCode(0);
    PressOk(sub);
    EXPECT_EQ(sub->GetReturnCode(), kIdOk);
  }
}

TEST(PathDialog, TypedFolderIsCheckedAndCreatedBeforeClosing) {
  TempDir tmp;
  const std::string target = tmp.file("eins/zwei/drei");
  CPathDialog dlg(nullptr, "", tmp.path().c_str());
  CPathDialogSub* sub = dlg.CreateSub();
  sub->Initialize();
  sub->Show();
  sub->SetReturnCode(0);

  ScriptedMessageBoxes boxes({IDOK, IDNO, IDYES});
  sub->GetEdit()->SetValue(ToWx(tmp.file("eins/")));
  PressOk(sub);
  EXPECT_TRUE(sub->IsShown());  // invalid: stays open
  EXPECT_EQ(boxes.last().text, "The folder:\n\n" + tmp.file("eins/") + "\n\nis invalid. Please reenter.");

  sub->GetEdit()->SetValue(ToWx(target));
  PressOk(sub);  // declined
  EXPECT_TRUE(sub->IsShown());
  EXPECT_FALSE(pathcheck::FolderExists(tmp.file("eins").c_str()));

  PressOk(sub);  // agreed
  EXPECT_FALSE(sub->IsShown());
  EXPECT_EQ(sub->GetReturnCode(), kIdOk);
  EXPECT_TRUE(pathcheck::FolderExists(target.c_str()));
  EXPECT_EQ(dlg.GetPath(), target);
  EXPECT_EQ(boxes.count(), 3u);
}

// DoModal answers 1 only when a folder was accepted.
class ExpectPath : public wxExpectModalBase<CPathDialogSub> {
 public:
  ExpectPath(std::string path, bool ok) : path_(std::move(path)), ok_(ok) {}

 protected:
  int OnInvoked(CPathDialogSub* sub) const override {
    sub->GetEdit()->SetValue(ToWx(path_));
    if (!ok_) return kIdCancel;
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    sub->Item(1)->GetEventHandler()->ProcessEvent(click);
    return sub->GetReturnCode();
  }

 private:
  std::string path_;
  bool ok_;
};

TEST(PathDialog, DoModalResult) {
  TempDir tmp;
  CPathDialog dlg("Daten-Verzeichnis auswählen...", "", "/");
  int result = 0;
  wxTEST_DIALOG(result = dlg.DoModal(), ExpectPath(tmp.path(), true));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(dlg.GetPath(), tmp.path());
  wxTEST_DIALOG(result = dlg.DoModal(), ExpectPath(tmp.path(), false));
  EXPECT_EQ(result, -1);
}

// A folder with umlauts that the desktop made (UTF-8 on disk) is the folder
// of that path in memory: the chooser starts on it and OK takes it as it
// stands. A folder typed below it is created in UTF-8.
TEST(PathDialog, UmlautFoldersAreFoundTakenAndCreatedInUtf8) {
  TempDir tmp;
  const NameForms& name = UmlautNames()[0];
  const NameForms& inner = UmlautNames()[2];
  ASSERT_TRUE(std::filesystem::create_directory(tmp.file(name.disk)));
  const std::string folder = tmp.file(name.memory);
  CPathDialog dlg(nullptr, "", folder.c_str());
  CPathDialogSub* sub = dlg.CreateSub();
  sub->Initialize();
  sub->Show();
  wxYield();
  wxTreeCtrl* tree = sub->GetTree()->GetTreeCtrl();
  EXPECT_EQ(tree->GetItemText(tree->GetSelection()), wxString::FromUTF8(name.disk));
  EXPECT_EQ(sub->GetEdit()->GetValue(), wxString::FromUTF8(tmp.file(name.disk)));
  EXPECT_EQ(dlg.GetPath(), folder);

  ScriptedMessageBoxes boxes({IDYES});
  sub->SetReturnCode(0);
  PressOk(sub);
  EXPECT_EQ(sub->GetReturnCode(), kIdOk);
  EXPECT_EQ(dlg.GetPath(), folder);
  EXPECT_EQ(boxes.count(), 0u) << boxes.last().text;

  const std::string typed = folder + "/" + inner.memory;
  sub = dlg.CreateSub();
  sub->Initialize();
  sub->GetEdit()->SetValue(ToWx(typed));
  PressOk(sub);
  EXPECT_EQ(sub->GetReturnCode(), kIdOk);
  EXPECT_EQ(dlg.GetPath(), typed);
  EXPECT_EQ(boxes.count(), 1u);  // the question to create it
  EXPECT_EQ(NamesOnDisk(tmp.path()), std::vector<std::string>{name.disk});
  EXPECT_EQ(NamesOnDisk(tmp.file(name.disk)), std::vector<std::string>{inner.disk});
}

// A folder whose name the program cannot keep is refused with a message
// when chosen in the tree, and the chooser stays open.
TEST(PathDialog, FolderWithoutAFormInMemoryIsRefused) {
  const struct {
    std::string disk;
    std::string shown;
  } cases[] = {{kNameWithoutCp1252, "??"}, {kCp1252BytesOnDisk, "J?rgen"}};
  for (const auto& c : cases) {
    TempDir tmp;
    ASSERT_TRUE(std::filesystem::create_directory(tmp.file(c.disk)));
    CPathDialog dlg(nullptr, "", tmp.path().c_str());
    CPathDialogSub* sub = dlg.CreateSub();
    sub->Initialize();
    sub->Show();
    wxYield();
    // The tree shows it, and selecting it puts it into the field.
    sub->GetTree()->SetPath(wxString(tmp.file(c.disk).c_str(), wxConvFile));
    EXPECT_EQ(sub->GetEdit()->GetValue(), wxString(tmp.file(c.disk).c_str(), wxConvFile));
    EXPECT_TRUE(OkEnabled(sub));

    ScriptedMessageBoxes boxes({IDOK});
    sub->SetReturnCode(0);
    PressOk(sub);
    EXPECT_TRUE(sub->IsShown());
    EXPECT_EQ(sub->GetReturnCode(), 0);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Der Pfad:\n\n" + tmp.file(c.shown) +
                                                      "\n\nenthält Zeichen, die das Programm nicht speichern kann "
                                                      "(oben als \"?\" gezeigt). Bitte einen anderen Namen wählen."});
  }
}

}  // namespace
