#include "can/canlibload.h"

#include <cstring>
#include <string>

HMODULE g_hCanlib = nullptr;
HMODULE g_hCanlibModule = nullptr;
char g_szCanlibPath[MAX_PATH] = "";
CanlibProcs g_CanlibProcs;

namespace {

// Never destroyed: the CAN layer closes during the static destruction at the
// program's end, and names the file then.
std::string& CanlibFileName() {
  static std::string* name = new std::string(kCanlibFileName);
  return *name;
}

std::string& LoadError() {
  static std::string* text = new std::string;
  return *text;
}

bool NotOnLinux(LPCSTR name) {
  static const char* const kNames[] = {
#define KX_CANLIB_OPTIONAL_NAME(name) #name,
      KX_CANLIB_NOT_ON_LINUX(KX_CANLIB_OPTIONAL_NAME)
#undef KX_CANLIB_OPTIONAL_NAME
  };
  for (const char* n : kNames) {
    if (std::strcmp(n, name) == 0) return true;
  }
  return false;
}

// A name the Linux library lacks leaves its slot empty and counts as bound.
template <typename F>
bool Bind(LPCSTR name, F* slot) {
  const FARPROC proc = GetProcAddress(g_hCanlib, name);
  if (proc == nullptr) {
    if (!NotOnLinux(name)) return false;
    *slot = nullptr;
    return true;
  }
  *slot = reinterpret_cast<F>(proc);
  return true;
}

}  // namespace

LPCSTR GetCanlibFileName() { return CanlibFileName().c_str(); }

void SetCanlibFileName(LPCSTR fileName) { CanlibFileName() = fileName != nullptr ? fileName : kCanlibFileName; }

LPCSTR GetCanlibLoadError() { return LoadError().c_str(); }

LPCSTR CanlibFileShown() {
  return g_hCanlib != nullptr && g_szCanlibPath[0] != '\0' ? g_szCanlibPath : GetCanlibFileName();
}

int LoadCanlib() {
  const char* file = GetCanlibFileName();
  LoadError().clear();
  if (g_hCanlib == nullptr) {
    g_hCanlib = LoadLibraryA(file);
    if (g_hCanlib == nullptr) {
      LoadError() = GetLoadErrorText();
      return -93;
    }
  }
  if (g_hCanlibModule == nullptr) {
    g_hCanlibModule = GetModuleHandleA(file);
    if (g_hCanlibModule == nullptr) {
      LoadError() = "Modul der geladenen Bibliothek nicht gefunden";
      return -91;
    }
  }
  if (GetModuleFileNameA(g_hCanlibModule, g_szCanlibPath, MAX_PATH) == 0) {
    LoadError() = "Pfad der geladenen Bibliothek nicht lesbar";
    return -92;
  }

  int pos = 0;
#define KX_CANLIB_BIND(name) \
  ++pos;                     \
  if (!Bind(#name, &g_CanlibProcs.name)) return -pos;
  KX_CANLIB_ENTRY_POINTS(KX_CANLIB_BIND)
#undef KX_CANLIB_BIND
  return 0;
}

int UnloadCanlib() {
  int result = 1;
  if (g_hCanlib != nullptr) {
    result = FreeLibrary(g_hCanlib);
    g_hCanlib = nullptr;
    g_hCanlibModule = nullptr;
  }
  g_CanlibProcs = CanlibProcs{};
  return result;
}

LPCSTR CanlibProcName(int pos) {
  static const char* const kNames[] = {
#define KX_CANLIB_NAME(name) #name,
      KX_CANLIB_ENTRY_POINTS(KX_CANLIB_NAME)
#undef KX_CANLIB_NAME
  };
  static_assert(sizeof kNames / sizeof kNames[0] == kCanlibProcCount);
  return pos >= 1 && pos <= kCanlibProcCount ? kNames[pos - 1] : nullptr;
}

FARPROC CanlibProcAt(int pos) {
  int i = 0;
#define KX_CANLIB_AT(name) \
  if (++i == pos) return reinterpret_cast<FARPROC>(g_CanlibProcs.name);
  KX_CANLIB_ENTRY_POINTS(KX_CANLIB_AT)
#undef KX_CANLIB_AT
  return nullptr;
}
