// Global single objects that these tests need, in the program's order of construction.
#include "tools_source/logfile.h"

CLogFile g_LogFile;
