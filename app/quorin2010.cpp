#include "app/quorin2010.h"

#include <wx/evtloop.h>
#include <wx/translation.h>

#include <clocale>
#include <csignal>
#include <string>
#include <vector>

#include "app/appstart.h"
#include "app/assertreport.h"
#include "app/mainfrm.h"
#include "app/programsettings.h"
#include "app/singleinstance.h"
#include "app/wxmsgbox.h"
#include "resources/menu_mainframe.h"

namespace {

void OnSessionSignal(int) { wxGetApp().EndSession(); }

}  // namespace

bool CQuorin2010App::OnInit() {
  InstallAssertionReport();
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

  Bind(wxEVT_END_SESSION, &CQuorin2010App::OnEndSession, this);
  m_endSessionRetry.SetOwner(this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { EndSession(); }, m_endSessionRetry.GetId());
  SetSignalHandler(SIGTERM, OnSessionSignal);
  SetSignalHandler(SIGHUP, OnSessionSignal);

  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(argv[i].ToStdString());
  m_started = StartProgram(g_SingleInstance, args) != nullptr;
  if (!m_started) {
    EndProgram();
    return false;
  }
  if (m_endSession) EndSession();
  return true;
}

int CQuorin2010App::OnExit() {
  const int code = EndProgram();
  wxApp::OnExit();
  return code;
}

void CQuorin2010App::OnEndSession(wxCloseEvent&) { EndSession(); }

// A window closed inside a modal loop would go while its handler still runs:
// the close waits until the loop has ended.
void CQuorin2010App::EndSession() {
  m_endSession = true;
  if (!m_started) return;
  const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  if (loop != nullptr && !loop->IsMain()) {
    if (!m_endSessionRetry.IsRunning()) m_endSessionRetry.StartOnce(200);
    return;
  }
  for (wxWindow* w : wxTopLevelWindows) {
    if (auto* frame = dynamic_cast<CMainFrame*>(w)) frame->OnEndSession();
  }
}
