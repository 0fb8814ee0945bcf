#pragma once
// Run-time library loading in the shape of the Win32 calls, on dlopen.
//
// A bare file name is looked up in the program's own folder first, then by the
// system's library search (the program's run path holds $ORIGIN as well).

#include "platform/wintypes.h"

struct KxModule;
using HMODULE = KxModule*;
using HINSTANCE = HMODULE;
using FARPROC = void (*)();

// Loads the library (every symbol bound at once); null when it cannot be loaded.
HMODULE LoadLibraryA(LPCSTR fileName);

// Why the last LoadLibraryA of this thread failed, in the system loader's
// words; empty after a successful load.
LPCSTR GetLoadErrorText();

// The module of a library that is loaded already, without loading it; null
// when it is not loaded. Takes no reference: the handle is valid while the
// library stays loaded through another handle.
HMODULE GetModuleHandleA(LPCSTR fileName);

// Full path of the module's file, cut to size - 1 characters and terminated;
// the number of characters copied, 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buf, DWORD size);

// The exported function of that name; null when the library has none.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

// Drops one reference taken by LoadLibraryA; TRUE on success.
BOOL FreeLibrary(HMODULE module);
