// The program's global single objects, in their order of construction.
#include "can/canlist.h"
#include "tools_source/logfile.h"

CLogFile g_LogFile;
CCanList g_CanList;
