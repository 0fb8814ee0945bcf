// The window program's message boxes: German buttons whatever wx's own
// texts are, the program's caption, and the answer of each button.

#include <dlfcn.h>

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/translation.h>
#include <wx/button.h>
#include <wx/dialog.h>

#include <string>
#include <vector>

#include "app/wxmsgbox.h"
#include "dialog_driving.h"
#include "grid/wxtext.h"
#include "platform/msgbox.h"

namespace {

struct Clicked {
  std::string caption;
  std::vector<std::string> labels;  // of wxID_YES, wxID_NO, wxID_OK, wxID_CANCEL where present
  std::vector<std::string> shown;   // the texts GTK draws on them
};

// What GTK draws on a button: its own stock text (in the desktop's
// language) or the text it was given, without the access-key mark.
std::string GtkButtonText(wxWindow* button) {
  using GetLabel = const char* (*)(void*);
  using GetUseStock = int (*)(void*);
  static const auto getLabel = reinterpret_cast<GetLabel>(dlsym(RTLD_DEFAULT, "gtk_button_get_label"));
  static const auto useStock = reinterpret_cast<GetUseStock>(dlsym(RTLD_DEFAULT, "gtk_button_get_use_stock"));
  if (getLabel == nullptr || useStock == nullptr) return "?";
  if (useStock(button->GetHandle()) != 0) return "stock";
  std::string text = getLabel(button->GetHandle()) != nullptr ? getLabel(button->GetHandle()) : "";
  std::erase(text, '_');
  return text;
}

TEST(WxMessageBox, GermanButtonsAndTheirAnswers) {
  const platform::MessageBoxHandler previous = platform::SetMessageBoxHandler(nullptr);
  InstallWxMessageBoxes();
  // wx speaks German, as in the program; GTK speaks the desktop's language.
  auto* translations = new wxTranslations;
  wxTranslations::Set(translations);
  translations->SetLanguage(wxLANGUAGE_GERMAN);
  translations->AddStdCatalog();
  const struct {
    UINT type;
    int click;
    std::vector<std::string> labels;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONINFORMATION, wxID_OK, {"OK"}, IDOK},
      {MB_OK, wxID_OK, {"OK"}, IDOK},
      {MB_OKCANCEL, wxID_CANCEL, {"OK", "Abbrechen"}, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, wxID_YES, {"Ja", "Nein"}, IDYES},
      {MB_YESNO | MB_ICONQUESTION, wxID_NO, {"Ja", "Nein"}, IDNO},
      {MB_YESNOCANCEL | MB_ICONEXCLAMATION, wxID_CANCEL, {"Ja", "Nein", "Abbrechen"}, IDCANCEL},
      {MB_RETRYCANCEL | MB_ICONSTOP, wxID_OK, {"Wiederholen", "Abbrechen"}, IDRETRY},
  };
  for (const auto& c : cases) {
    Clicked seen;
    wxTheApp->CallAfter([&] {
      wxDialog* box = InnermostModal();
      ASSERT_NE(box, nullptr);
      seen.caption = FromWx(box->GetTitle());
      for (int id : {wxID_YES, wxID_NO, wxID_OK, wxID_CANCEL}) {
        if (auto* b = dynamic_cast<wxButton*>(box->FindWindow(id))) {
          seen.labels.push_back(FromWx(b->GetLabelText()));
          seen.shown.push_back(GtkButtonText(b));
        }
      }
      ClickButton(box->FindWindow(c.click));
    });
    EXPECT_EQ(AfxMessageBox("Frage", c.type), c.answer) << c.type << " " << c.click;
    EXPECT_EQ(seen.caption, "KELVIX");
    EXPECT_EQ(seen.labels, c.labels) << c.type;
    EXPECT_EQ(seen.shown, c.labels) << c.type;
  }
  wxTranslations::Set(nullptr);
  platform::SetMessageBoxHandler(previous);
}

}  // namespace
