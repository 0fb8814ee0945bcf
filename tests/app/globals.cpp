// Global single objects that these tests need, in the program's order of construction.
// The application library drags in the lower subsystems, and with them their globals.
#include <string>

#include "can/canlist.h"
#include "measure/qorn_meas.h"
#include "settings/proginifile.h"
#include "settings/user.h"
#include "tools_source/logfile.h"

CLogFile g_LogFile;
CCanList g_CanList;
CProgIniFile g_ProgIniFile;
CMeasure g_Measure;
CUserList g_UserList;
std::string s_strRevisionText;
std::string s_strVersionText;
