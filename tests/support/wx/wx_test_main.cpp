// Entry point of the window tests: starts wxWidgets (on the X display that
// xvfb-run provides) and then runs the tests on the user-interface thread.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <clocale>
#include <cstring>

namespace {

class TestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
  // A failed assertion of wx itself fails the running test instead of
  // opening a dialog that nobody answers.
  void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                       const wxChar* msg) override {
    ADD_FAILURE() << "wx assertion: " << wxString(cond) << " " << wxString(msg) << " in "
                  << wxString(func) << " at " << wxString(file) << ":" << line;
  }
};

bool OnlyListing(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Listing the tests needs no display (the flag is gone after InitGoogleTest).
  const bool listing = OnlyListing(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (listing) return RUN_ALL_TESTS();

  wxApp::SetInstance(new TestApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "wxWidgets could not start (is there an X display?)\n");
    return 1;
  }
  // GTK takes the desktop's locale; numbers in files stay in the "C" locale.
  std::setlocale(LC_NUMERIC, "C");
  const int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
