#include <gtest/gtest.h>

#include "platform/msgbox.h"
#include "support/scripted_msgbox.h"

namespace {

TEST(MessageBox, FirstButtonIsTheDefaultAnswer) {
  const struct {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
      {MB_YESNO | MB_ICONEXCLAMATION, IDYES},
      {MB_YESNOCANCEL, IDYES},
      {MB_RETRYCANCEL | MB_ICONSTOP, IDRETRY},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::DefaultMessageBoxAnswer(c.type), c.answer) << c.type;
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA("Text", "Titel", c.type), c.answer);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Text"), std::string::npos);
  }
}

// A box closed without a choice: Cancel where it has one, else No, else OK.
TEST(MessageBox, CancellingAnswer) {
  const struct {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONINFORMATION, IDOK},  {MB_OKCANCEL, IDCANCEL},        {MB_YESNO | MB_ICONQUESTION, IDNO},
      {MB_YESNOCANCEL, IDCANCEL},          {MB_RETRYCANCEL, IDCANCEL},     {MB_ABORTRETRYIGNORE, IDABORT},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::CancellingMessageBoxAnswer(c.type), c.answer) << c.type;
}

TEST(MessageBox, ScriptedAnswersAndRecordedBoxes) {
  ScriptedMessageBoxes boxes({IDNO, IDCANCEL});
  EXPECT_EQ(AfxMessageBox("Datei \xFC" "berschreiben?", MB_YESNO | MB_ICONQUESTION), IDNO);
  platform::SetMessageBoxCaption("QUORIN2010");
  EXPECT_EQ(AfxMessageBox("Zweite"), IDCANCEL);
  platform::SetMessageBoxCaption("KELVIX");
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, MB_RETRYCANCEL), IDRETRY);  // queue empty: first button
  EXPECT_EQ(boxes.pending(), 0u);

  const auto shown = boxes.shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "Datei \xFC" "berschreiben?");
  EXPECT_EQ(shown[0].caption, "KELVIX");
  EXPECT_EQ(shown[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(shown[1].caption, "QUORIN2010");
  EXPECT_EQ(shown[1].type, MB_OK);
  EXPECT_EQ(shown[2].text, "");
  EXPECT_EQ(shown[2].caption, "");
  EXPECT_EQ(boxes.last().type, MB_RETRYCANCEL);
}

TEST(MessageBox, ScopesRestoreThePreviousHandler) {
  ScriptedMessageBoxes outer;
  {
    ScriptedMessageBoxes inner({IDNO});
    EXPECT_EQ(AfxMessageBox("innen", MB_YESNO), IDNO);
    EXPECT_EQ(inner.count(), 1u);
  }
  EXPECT_EQ(AfxMessageBox("au\xDF" "en", MB_YESNO), IDYES);
  EXPECT_EQ(outer.texts(), std::vector<std::string>{"au\xDF" "en"});
  outer.Clear();
  EXPECT_EQ(outer.count(), 0u);
}

}  // namespace
