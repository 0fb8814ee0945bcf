// Global single objects that these tests need, in the program's order of construction.
#include "settings/user.h"
#include "tools_source/logfile.h"

CLogFile g_LogFile;
CUserList g_UserList;
