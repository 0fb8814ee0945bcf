#pragma once
// Run-time loading of the CAN library and binding of its thirty entry points.
// The names that the vendor's Linux library does not export are bound when
// present and left empty when absent (KX_CANLIB_NOT_ON_LINUX).
//
// Every call into the library goes through g_CanlibProcs. Loading and
// unloading run on the user-interface thread only, never while a worker
// thread may still call an entry point.

#include "can/canlib_api.h"
#include "platform/dynlib.h"
#include "platform/wintypes.h"

// One slot per entry point, typed by the interface's declarations.
struct CanlibProcs {
#define KX_CANLIB_PROC_MEMBER(name) decltype(&::name) name = nullptr;
  KX_CANLIB_ENTRY_POINTS(KX_CANLIB_PROC_MEMBER)
#undef KX_CANLIB_PROC_MEMBER
};

// The vendor's Linux library, by the name its installation gives it; a bare
// name goes through the system's library search.
constexpr const char* kCanlibFileName = "libcanlib.so.1";

extern HMODULE g_hCanlib;         // the loaded library; null when not loaded
extern HMODULE g_hCanlibModule;   // its module, taken to find its path
extern char g_szCanlibPath[MAX_PATH];  // full path of the loaded file; kept over unloading
extern CanlibProcs g_CanlibProcs;

// 0 loaded and bound; -1..-30 the entry point at that position is missing
// (never one that the Linux library lacks); -91 no module handle; -92 no
// path; -93 the library cannot be loaded.
int LoadCanlib();

// Why the last LoadCanlib gave -91 to -93 (for -93 the system loader's text);
// empty after any other result.
LPCSTR GetCanlibLoadError();

// Non-zero when the library was freed or none was loaded; 0 when freeing failed.
int UnloadCanlib();

// The file that LoadCanlib loads: kCanlibFileName unless changed (by the
// program's settings file; tests load the stand-in). A bare name goes through
// the system's library search, a path is loaded as given. Takes effect at the
// next load.
LPCSTR GetCanlibFileName();
void SetCanlibFileName(LPCSTR fileName);

// The file a text should name: the full path of the library while one is
// loaded, else the file that LoadCanlib tries.
LPCSTR CanlibFileShown();

// Name and bound address of the entry point at position 1..30 (null outside).
LPCSTR CanlibProcName(int pos);
FARPROC CanlibProcAt(int pos);
