#include "app/singleinstance.h"

#include <wx/defs.h>
#include <wx/snglinst.h>

#include <string>

CSingleInstanceGuard::CSingleInstanceGuard(LPCSTR name, LPCSTR folder)
    : m_hMutex(std::make_unique<wxSingleInstanceChecker>()) {
  // A lock that cannot be taken at all counts as no other instance.
  if (m_hMutex->Create(wxString(LockFileName(name).c_str(), *wxConvFileName),
                       wxString(folder != nullptr ? folder : "", *wxConvFileName))) {
    m_dwLastError = m_hMutex->IsAnotherRunning() ? ERROR_ALREADY_EXISTS : 0;
  }
}

CSingleInstanceGuard::~CSingleInstanceGuard() = default;

std::string CSingleInstanceGuard::LockFileName(LPCSTR name) {
  std::string out;
  for (const char* p = name != nullptr ? name : ""; *p != '\0'; ++p) {
    if (*p == '{' || *p == '}') continue;
    out += (*p == '\\' || *p == '/') ? '-' : *p;
  }
  return out;
}
