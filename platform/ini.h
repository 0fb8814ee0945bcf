#pragma once
// INI-file access with the semantics of the Windows profile functions.
//
// Section and key names match case-insensitively; values are trimmed and one
// pair of enclosing quotes is stripped; a missing file, section or key gives
// the default; bytes pass through unchanged (Windows-1252 text). Writes update
// one key in place and keep every other byte; a missing key is appended at the
// end of its section, a missing section at the end of the file; new lines end
// in CR LF. A null value deletes the key, a null key the whole section.

#include "platform/wintypes.h"

// Copies the value (or the default) into buf, cut to size - 1 characters and
// terminated; returns the number of characters copied. A null key lists the
// keys of the section, a null section the section names (each terminated, the
// list ending in an extra NUL).
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size, LPCSTR file);

// The value read as a decimal number (leading digits, optional sign), or def.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int def, LPCSTR file);

// Writes one key (see above); TRUE when the file was written.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
