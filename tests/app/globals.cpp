// Global single objects that these tests need, in the program's order of construction.
// The application library drags in the lower subsystems, and with them their globals.
#include "can/canlist.h"
#include "settings/user.h"
#include "tools_source/logfile.h"

CLogFile g_LogFile;
CCanList g_CanList;
CUserList g_UserList;
