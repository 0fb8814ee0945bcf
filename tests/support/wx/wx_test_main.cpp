// Entry point of the window tests: starts wxWidgets (on the X display that
// xvfb-run provides) and then runs the tests on the user-interface thread.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/init.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<int> g_assertionsOutsideTests{0};

// A failed assertion of wx itself fails the running test instead of opening
// a dialog that nobody answers; one outside every test (at start, or while
// windows are destroyed at the end) fails the whole run.
void FailOnAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg) {
  if (::testing::UnitTest::GetInstance()->current_test_info() == nullptr) {
    ++g_assertionsOutsideTests;
    std::fprintf(stderr, "wx assertion outside a test: %s %s in %s at %s:%d\n", cond.utf8_str().data(),
                 msg.utf8_str().data(), func.utf8_str().data(), file.utf8_str().data(), line);
    return;
  }
  ADD_FAILURE() << "wx assertion: " << cond << " " << msg << " in " << func << " at " << file << ":" << line;
}

class TestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
  // Reached when a test has put wx's default handler back.
  void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                       const wxChar* msg) override {
    FailOnAssertion(file, line, func, cond, msg);
  }
};

// Every test begins with the handler that fails it, whatever the test
// before it installed.
class AssertionGuard : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { wxSetAssertHandler(FailOnAssertion); }
  void OnTestEnd(const ::testing::TestInfo&) override { wxSetAssertHandler(FailOnAssertion); }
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

  wxSetAssertHandler(FailOnAssertion);
  ::testing::UnitTest::GetInstance()->listeners().Append(new AssertionGuard);
  wxApp::SetInstance(new TestApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "wxWidgets could not start (is there an X display?)\n");
    return 1;
  }
  // GTK takes the desktop's locale; numbers in files stay in the "C" locale.
  std::setlocale(LC_NUMERIC, "C");
  int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  if (g_assertionsOutsideTests > 0) result = 1;
  return result;
}
