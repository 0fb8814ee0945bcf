#include "platform/dynlib.h"

#include <dlfcn.h>
#include <link.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fspath.h"

// A module handle is the loader's own handle under another name.
namespace {
void* Raw(HMODULE m) { return reinterpret_cast<void*>(m); }
HMODULE Wrap(void* p) { return reinterpret_cast<HMODULE>(p); }
}  // namespace

namespace {

// The program's own folder comes first for a bare name. The run path says
// so as well, but a dlopen wrapped by a sanitizer runtime searches with the
// runtime's run path instead of the program's. Both names as on disk.
std::string InProgramFolder(const std::string& fileName) {
  if (fileName.find('/') != std::string::npos) return {};
  char exe[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  std::string path(exe, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  path.resize(slash + 1);
  path += fileName;
  return ::access(path.c_str(), F_OK) == 0 ? path : std::string();
}

thread_local std::string t_loadError;

// The loader's text of the dlopen that just failed; it names the file as on disk.
std::string DlError() {
  const char* text = ::dlerror();
  if (text == nullptr) return "unbekannter Fehler";
  std::string shown;
  FromSystemPath(text, &shown);
  return shown;
}

// On failure *error says why: a file in the program's folder that exists
// but does not load names the real cause better than the search after it.
void* Open(LPCSTR fileName, int mode, std::string* error = nullptr) {
  const std::string onDisk = ToSystemPath(fileName);
  const std::string local = InProgramFolder(onDisk);
  std::string localError;
  if (!local.empty()) {
    if (void* h = ::dlopen(local.c_str(), mode)) return h;
    localError = DlError();
  }
  void* h = ::dlopen(onDisk.c_str(), mode);
  if (h == nullptr && error != nullptr) *error = localError.empty() ? DlError() : localError;
  return h;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR fileName) {
  t_loadError.clear();
  if (fileName == nullptr || fileName[0] == '\0') {
    t_loadError = "kein Dateiname";
    return nullptr;
  }
  return Wrap(Open(fileName, RTLD_NOW | RTLD_LOCAL, &t_loadError));
}

LPCSTR GetLoadErrorText() { return t_loadError.c_str(); }

HMODULE GetModuleHandleA(LPCSTR fileName) {
  if (fileName == nullptr || fileName[0] == '\0') return nullptr;
  void* h = Open(fileName, RTLD_LAZY | RTLD_NOLOAD);
  if (h == nullptr) return nullptr;
  // NOLOAD still counts a reference; give it back, the caller's load holds the library.
  ::dlclose(h);
  return Wrap(h);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buf, DWORD size) {
  if (module == nullptr || buf == nullptr || size == 0) return 0;
  link_map* map = nullptr;
  if (::dlinfo(Raw(module), RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr ||
      map->l_name[0] == '\0') {
    buf[0] = '\0';
    return 0;
  }
  const char* onDisk = map->l_name;
  char resolved[PATH_MAX];
  if (onDisk[0] != '/' && ::realpath(onDisk, resolved) != nullptr) onDisk = resolved;
  // Only shown and compared by name: a name that cannot be kept shows "?".
  std::string path;
  FromSystemPath(onDisk, &path);
  const std::size_t n = path.size() < size - 1 ? path.size() : size - 1;
  std::memcpy(buf, path.data(), n);
  buf[n] = '\0';
  return static_cast<DWORD>(n);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (module == nullptr || name == nullptr) return nullptr;
  void* sym = ::dlsym(Raw(module), name);
  return reinterpret_cast<FARPROC>(sym);
}

BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr) return FALSE;
  return ::dlclose(Raw(module)) == 0 ? TRUE : FALSE;
}
