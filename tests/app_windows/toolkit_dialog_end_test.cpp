// The end of the session while a dialog that GTK shows for the program is
// open. GTK runs the print and page setup dialogs in a loop of its own: the
// end answers them as cancelled, a box opened inside one first, and the main
// window goes only once the command that opened them has returned. The print
// preview is a frame: it closes with the main window and gives back the
// windows that it disabled.

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>
#include <utility>

#include "app/sessionend.h"
#include "app/toolkitdialogs.h"
#include "app/wxmsgbox.h"
#include "dialog_driving.h"
#include "program_fixture.h"

namespace {

// Runs fn inside GTK's loop once a toolkit dialog shows: the display
// answers in its own time, so it looks every few milliseconds until then,
// and no more after. A timer that is always due when the loop comes round
// (a loop slower than the timer) would keep wx from the idle time in which
// CallAfter and WhenModal run. What the code under test leaves open is
// cancelled after the hang bound, so that the test fails instead of
// hanging: stuck() tells.
class WhenToolkitDialogShown : public wxTimer {
 public:
  explicit WhenToolkitDialogShown(std::function<void()> fn) : fn_(std::move(fn)) {
    hang_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      // The innermost first, one a look.
      if (wxDialog* modal = InnermostModal()) {
        modal->EndModal(wxID_CANCEL);
      } else if (CancelToolkitDialogs() == 0) {
        return;
      }
      stuck_ = true;
      hang_.StartOnce(100);
    });
    Start(10);
  }
  bool stuck() const { return stuck_; }

  void Notify() override {
    if (ShownToolkitDialogs() == 0) return;
    Stop();
    hang_.StartOnce(kHangBoundMs);
    fn_();
  }

 private:
  std::function<void()> fn_;
  wxTimer hang_;
  bool stuck_ = false;
};

class ToolkitDialogEndTest : public ProgramTest {
 protected:
  void SetUp() override {
    PrepareUserDir(2);
    ASSERT_NE(Start(), nullptr);
    InstallWxMessageBoxes();
  }
};

TEST_F(ToolkitDialogEndTest, PrintAndPageSetupEndAsCancelled) {
  const struct {
    const char* what;
    std::function<void(CQuorin2010View*)> open;
  } cases[] = {
      {"print", [](CQuorin2010View* view) { view->OnFilePrint(true); }},
      {"page setup", [](CQuorin2010View* view) { view->OnFilePrintSetup(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CSessionEnd end;
    bool closedInside = true;
    WhenToolkitDialogShown shown([&] {
      end.Begin();
      // GTK's loop runs inside the window: it must not go now.
      closedInside = end.CloseMainWindow();
    });
    c.open(View());
    EXPECT_FALSE(shown.stuck()) << "the dialog stayed open";
    EXPECT_FALSE(closedInside);
    EXPECT_EQ(ShownToolkitDialogs(), 0);
    EXPECT_FALSE(end.ModalLoopRunning());
  }
  CSessionEnd end;
  end.Begin();
  ASSERT_TRUE(EndClosesTheFrame(end));
}

// A box that opens inside GTK's loop (a tick's message) ends first, then the
// print dialog around it.
TEST_F(ToolkitDialogEndTest, BoxInsideThePrintDialogEndsFirst) {
  CSessionEnd end;
  int boxAnswer = 0;
  bool closedInside = true;
  WhenToolkitDialogShown shown([&] {
    wxTheApp->CallAfter([&] {
      WhenModal([&](wxDialog*) {
        end.Begin();
        closedInside = end.CloseMainWindow();
      });
      boxAnswer = AfxMessageBox("Daten \xFC" "bernehmen?", MB_YESNO);
    });
  });
  View()->OnFilePrint(true);
  EXPECT_FALSE(shown.stuck()) << "the box or the print dialog stayed open";
  EXPECT_EQ(boxAnswer, IDNO);
  EXPECT_FALSE(closedInside);
  EXPECT_EQ(InnermostModal(), nullptr);
  ASSERT_TRUE(EndClosesTheFrame(end));
}

// The preview disables the program's other windows while it shows.
TEST_F(ToolkitDialogEndTest, PreviewClosesAndGivesTheWindowsBack) {
  View()->OnFilePrintPreview();
  ASSERT_FALSE(frame_->IsEnabled());
  CSessionEnd end;
  end.Begin();
  ASSERT_TRUE(end.CloseMainWindow());
  EXPECT_TRUE(frame_->IsEnabled());
  wxTheApp->ProcessIdle();
  EXPECT_TRUE(wxTopLevelWindows.empty());
  frame_ = nullptr;
}

}  // namespace
