// The program's global single objects, in their order of construction.
#include "can/canlist.h"
#include "measure/qorn_meas.h"
#include "settings/proginifile.h"
#include "settings/user.h"
#include "tools_source/logfile.h"

CLogFile g_LogFile;
CCanList g_CanList;
CProgIniFile g_ProgIniFile;
CMeasure g_Measure;
// The single-instance guard and the application object follow here once the
// window program exists. It also gives the user list its default
// administrator password (g_UserList.SetDefaultPassword) at start.
CUserList g_UserList;
