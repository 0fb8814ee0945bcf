#pragma once
// The program's version and revision, and the texts built from them.

#include <string>

#include "platform/wintypes.h"

void GetProgramVersion(int* major, int* minor);  // a null pointer is skipped
int GetProgramRevision();
LPCSTR GetRevisionDate();

// "KELVIX - Version: V1.4 - Revision 1 (13.03.2022)"
std::string GetVersionText();
// "Rev. 1 (13.03.2022)"
std::string GetRevisionText();

// The last texts built (each call overwrites them).
extern std::string s_strRevisionText;
extern std::string s_strVersionText;
