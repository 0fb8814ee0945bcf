#pragma once
// INI-file access with the semantics of the Windows profile functions.
//
// Section and key names match case-insensitively (Windows-1252 letters too);
// values are trimmed and one pair of enclosing quotes (" or ') is stripped; a
// missing file, section or key gives the default; bytes pass through unchanged
// (Windows-1252 text). Lines may end in CR LF or LF; lines starting with ";"
// are comments.
//
// Writes go through a temporary file in the same folder and a rename, so a
// failed write leaves the old file whole. They update one key in place as
// "key=value" (the key spelled as in the file) and keep every other byte; a
// missing key goes after the last non-blank line of its section, a missing
// section to the end of the file after one blank line; lines written end in
// CR LF. A null value deletes the key line, a null key the section with all
// its lines. The file is created when missing, its folder is not.

#include "platform/wintypes.h"

// Copies the value (or the default) into buf, cut to size - 1 characters and
// terminated; returns the number of characters copied. A null key lists the
// keys of the section, a null section the section names (each terminated, the
// list ending in an extra NUL).
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size, LPCSTR file);

// The value read as a number (leading blanks, optional sign, decimal digits or
// "0x" and hex digits, up to the first other character), or def when the key
// is missing or its value empty. A value without a number gives 0.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int def, LPCSTR file);

// Writes one key (see above); TRUE when the file was written (or nothing was
// there to delete). FALSE for a null section, a line break in any argument, a
// "=" in the key, a missing folder, a file that may not be written and any
// read or write error.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
