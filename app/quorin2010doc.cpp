#include "app/quorin2010doc.h"

#include <cstdio>

#include "app/endline.h"
#include "app/shellrules.h"
#include "measure/qorn_meas.h"
#include "platform/fspath.h"
#include "platform/msgbox.h"
#include "resources/menu_mainframe.h"
#include "settings/user.h"

CQuorin2010Doc::CQuorin2010Doc() : m_strTitle(kUntitledName) {}

BOOL CQuorin2010Doc::OnNewDocument() {
  m_strTitle = kUntitledName;
  return TRUE;
}

BOOL CQuorin2010Doc::OnOpenDocument(LPCSTR path) {
  std::FILE* f = path != nullptr ? std::fopen(ToSystemPath(path).c_str(), "rb") : nullptr;
  if (f == nullptr) {
    AfxMessageBox(shelltext::kOpenDocFailed, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  std::fclose(f);
  const std::string p = path;
  const std::size_t slash = p.find_last_of('/');
  m_strTitle = slash == std::string::npos ? p : p.substr(slash + 1);
  return TRUE;
}

BOOL CQuorin2010Doc::CanCloseFrame() {
  if (g_Measure.IsMeasuring()) {
    AfxMessageBox(shelltext::kMeasRunningNoClose, MB_OK);
    return FALSE;
  }
  if (AfxMessageBox(shelltext::kReallyQuit, MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;
  SetEndLine(std::string(shelltext::kStopByUser) + g_UserList.GetActiveUserName());
  return TRUE;
}
