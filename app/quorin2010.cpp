#include "app/quorin2010.h"

#include <wx/translation.h>

#include <clocale>
#include <csignal>
#include <string>
#include <vector>

#include "app/appstart.h"
#include "app/assertreport.h"
#include "app/closingwait.h"
#include "app/programsettings.h"
#include "app/singleinstance.h"
#include "app/wxmsgbox.h"
#include "grid/wxtext.h"
#include "resources/menu_mainframe.h"

namespace {

void OnSessionSignal(int) { wxGetApp().EndSession(); }

}  // namespace

bool CQuorin2010App::OnInit() {
  InstallAssertionReport();
  Bind(wxEVT_END_SESSION, &CQuorin2010App::OnEndSession, this);
  m_endSessionRetry.SetOwner(this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { EndSession(); }, m_endSessionRetry.GetId());
  SetSignalHandler(SIGTERM, OnSessionSignal);
  SetSignalHandler(SIGHUP, OnSessionSignal);

  SetAppName("KELVIX");
  SetVendorName("NOVTRA");
  // The desktop's language must not reach the numbers in files.
  std::setlocale(LC_NUMERIC, "C");
  // The framework's own texts (buttons, print preview) in German, when the
  // translations are installed.
  auto* translations = new wxTranslations;
  wxTranslations::Set(translations);
  translations->SetLanguage(wxLANGUAGE_GERMAN);
  translations->AddStdCatalog();

  InstallWxMessageBoxes();
  ApplyProgramSettings(LoadProgramSettings(ProgramSettingsPath()));

  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(FromWx(argv[i]));  // a path among them as in memory
  if (g_SingleInstance.IsAnotherInstanceClosing()) {
    WaitForClosingProgram(g_SingleInstance, kClosingProgramWait, [this] { return !m_sessionEnd.IsEnding(); });
  }
  m_started = StartProgram(g_SingleInstance, args) != nullptr;
  if (m_started && m_sessionEnd.IsEnding()) EndSession();
  return true;
}

int CQuorin2010App::OnRun() { return m_started ? wxApp::OnRun() : 0; }

int CQuorin2010App::OnExit() {
  const int code = EndProgram();
  wxApp::OnExit();
  return code;
}

void CQuorin2010App::OnEndSession(wxCloseEvent&) { EndSession(); }

// Ending a modal loop only returns to the code that opened it: the main
// window closes on a later try, once that code is back in the main loop.
// During the start the start itself comes back first (OnInit).
void CQuorin2010App::EndSession() {
  m_sessionEnd.Begin();
  const bool done = m_started ? m_sessionEnd.CloseMainWindow() : !m_sessionEnd.ModalLoopRunning();
  if (!done && !m_endSessionRetry.IsRunning()) m_endSessionRetry.StartOnce(100);
}
