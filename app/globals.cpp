// The program's global single objects, in their order of construction.
#include "tools_source/logfile.h"

CLogFile g_LogFile;
