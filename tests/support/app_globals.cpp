// The program's global single objects, in its order of construction, for the
// test programs and benchmarks that run the application library in-process.
// They start the program with single-instance guards and a wx application of
// their own, so those two are not here.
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
