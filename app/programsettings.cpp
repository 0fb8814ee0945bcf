#include "app/programsettings.h"

#include <unistd.h>

#include <climits>

#include "can/canlibload.h"
#include "platform/fspath.h"
#include "platform/ini.h"
#include "settings/user.h"

std::string ProgramFilePath(const std::string& name) {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return name;
  // A folder whose name cannot be kept shows "?" in the path, and its files are not found.
  std::string path;
  FromSystemPath(std::string_view(exe, static_cast<size_t>(n)), &path);
  path.erase(path.find_last_of('/') + 1);
  return path + name;
}

std::string ProgramSettingsPath() { return ProgramFilePath("kelvix.ini"); }

std::string ConfigTemplatePath() { return ProgramFilePath("kelvix_vorlage.stp"); }

ProgramSettings LoadProgramSettings(const std::string& path) {
  ProgramSettings settings;
  char buf[64];
  GetPrivateProfileStringA("Admin", "DefaultPassword", "", buf, sizeof buf, path.c_str());
  settings.defaultAdminPassword = buf;
  char library[MAX_PATH];
  GetPrivateProfileStringA("CAN", "Library", "", library, sizeof library, path.c_str());
  settings.canLibrary = library;
  return settings;
}

std::string CanLibraryFile(const std::string& value) {
  if (value.empty() || value.front() == '/' || value.find('/') == std::string::npos) return value;
  return ProgramFilePath(value);
}

void ApplyProgramSettings(const ProgramSettings& settings) {
  g_UserList.SetDefaultPassword(settings.defaultAdminPassword.c_str());
  SetCanlibFileName(settings.canLibrary.empty() ? nullptr : CanLibraryFile(settings.canLibrary).c_str());
}
