// Global single objects that the data-file reader of these tests needs.
#include "tools_source/logfile.h"

CLogFile g_LogFile;
