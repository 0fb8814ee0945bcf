// Global single objects that these tests need, in the program's order of construction.
#include "can/canlist.h"
#include "settings/user.h"
#include "tools_source/logfile.h"

CLogFile g_LogFile;
CCanList g_CanList;
CUserList g_UserList;
