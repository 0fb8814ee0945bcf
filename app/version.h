#pragma once
// The program's version texts (report file start line, about box, options dialog).

#include <string>

// "KELVIX - Version: V1.4 - Revision 1 (13.03.2022)"
std::string GetVersionText();
// "Rev. 1 (13.03.2022)"
std::string GetRevisionText();
