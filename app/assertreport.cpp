#include "app/assertreport.h"

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/thread.h>

#include <string>

#include "grid/wxtext.h"
#include "tools_source/logfile.h"
#include "tools_source/strtools.h"

namespace {

constexpr int kAssertionCode = -1;

void WriteLine(const std::string& text, int line, const std::string& file) {
  g_LogFile.Report(kAssertionCode, text.c_str(), line, file.c_str());
}

}  // namespace

void ReportWxAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                       const wxString& msg) {
  // An assertion raised while its own line is written must not come round again.
  thread_local bool s_inside = false;
  if (s_inside) return;
  s_inside = true;
  const std::string source = FromWx(file);
  const std::string text = StrFormat("wxWidgets Assertion: %s - Bedingung: %s - Funktion: %s - Quelle: %s:%d",
                                     FromWx(msg).c_str(), FromWx(cond).c_str(), FromWx(func).c_str(),
                                     source.c_str(), line);
  if (wxIsMainThread()) {
    WriteLine(text, line, source);
  } else if (wxTheApp != nullptr) {
    // The report file belongs to the user-interface thread.
    wxTheApp->CallAfter([text, line, source] { WriteLine(text, line, source); });
  }
  s_inside = false;
}

wxAssertHandler_t InstallAssertionReport() { return wxSetAssertHandler(ReportWxAssertion); }
