#pragma once
// The per-user settings store: vendor "NOVTRA", application "KELVIX", a
// wxConfig file in the user's configuration folder (XDG_CONFIG_HOME, else
// ~/.config). Values are Windows-1252 here and UTF-8 in the file.

#include <string>

#include "platform/wintypes.h"

// The file that holds the settings.
std::string SettingsStorePath();

// The value of entry in section; def when the store has none.
std::string GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR def);
// Writes one value; FALSE when the store could not be written.
BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
