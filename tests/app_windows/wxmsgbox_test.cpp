// The window program's message boxes: German buttons whatever wx's own
// texts are, the program's caption, and the answer of each button.

#include <dlfcn.h>

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/translation.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>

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

// Esc, as the title bar's close, gives the box's cancelling answer, also
// where the box has no "Abbrechen".
TEST(WxMessageBox, EscapeGivesTheCancellingAnswer) {
  const platform::MessageBoxHandler previous = platform::SetMessageBoxHandler(nullptr);
  InstallWxMessageBoxes();
  for (UINT type : {MB_OK, MB_OKCANCEL, MB_YESNO | MB_ICONQUESTION, MB_YESNOCANCEL, MB_RETRYCANCEL,
                    MB_ABORTRETRYIGNORE}) {
    bool closed = false;
    wxTheApp->CallAfter([&closed] {
      wxDialog* box = InnermostModal();
      ASSERT_NE(box, nullptr);
      wxKeyEvent esc(wxEVT_CHAR_HOOK);
      esc.m_keyCode = WXK_ESCAPE;
      esc.SetEventObject(box);
      box->GetEventHandler()->ProcessEvent(esc);
      closed = !box->IsModal();
      // A box that Esc left open is closed so that the test goes on.
      if (!closed) box->EndModal(wxID_ABORT);
    });
    EXPECT_EQ(AfxMessageBox("Programm wirklich beenden J/N ?", type), platform::CancellingMessageBoxAnswer(type))
        << type;
    EXPECT_TRUE(closed) << type;
  }
  platform::SetMessageBoxHandler(previous);
}

// A long text, such as the first start's, is broken into lines: the box fits
// a screen of 1024 pixels and the screen it opens on, its button inside it.
TEST(WxMessageBox, LongTextFitsTheScreen) {
  const platform::MessageBoxHandler previous = platform::SetMessageBoxHandler(nullptr);
  InstallWxMessageBoxes();
  const std::string words =
      "Fehler Open: Datei /home/lab/kelvix/benutzer/verzeichnis/KELVIX.STP nicht gefunden\n\nNoch kein Benutzer "
      "Verzeichnis gew\xE4hlt: bitte unter \"Einstellungen / Administrator Passwort eingeben\" anmelden und unter "
      "\"Einstellungen / Benutzer Verzeichnis ausw\xE4hlen\" das Verzeichnis w\xE4hlen. Es erh\xE4lt eine "
      "Konfiguration aus der Vorlage.";
  const std::string path = "/home/lab/" + std::string(300, 'x') + "/KELVIX.LOG";
  for (const std::string& text : {words, path}) {
    wxRect box;
    wxRect screen;
    wxRect button;
    wxTheApp->CallAfter([&] {
      wxDialog* dlg = InnermostModal();
      ASSERT_NE(dlg, nullptr);
      box = dlg->GetRect();
      screen = wxDisplay(dlg).GetGeometry();
      wxWindow* ok = dlg->FindWindow(wxID_OK);
      ASSERT_NE(ok, nullptr);
      button = wxRect(ok->GetScreenPosition(), ok->GetSize());
      ClickButton(ok);
    });
    EXPECT_EQ(AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION), IDOK);
    EXPECT_LT(box.width, 1024);
    EXPECT_TRUE(screen.Contains(box)) << box.x << "," << box.y << " " << box.width << "x" << box.height;
    const wxRect client(wxPoint(box.x, box.y), box.GetSize());
    EXPECT_TRUE(client.Contains(button)) << button.x << "," << button.y << " " << button.width;
  }
  platform::SetMessageBoxHandler(previous);
}

}  // namespace
