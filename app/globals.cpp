// The program's global single objects, in their order of construction; they
// go in the reverse order after the application has ended.
#include "app/quorin2010.h"
#include "app/singleinstance.h"
#include "can/canlist.h"
#include "measure/qorn_meas.h"
#include "resources/version.h"
#include "settings/proginifile.h"
#include "settings/user.h"
#include "tools_source/logfile.h"

CLogFile g_LogFile;
CCanList g_CanList;
CProgIniFile g_ProgIniFile;
CMeasure g_Measure;
CSingleInstanceGuard g_SingleInstance(kSingleInstanceName);
// The application object: wx makes it from this when the program starts.
wxIMPLEMENT_APP_NO_MAIN(CQuorin2010App);
CUserList g_UserList;
std::string s_strRevisionText;
std::string s_strVersionText;
