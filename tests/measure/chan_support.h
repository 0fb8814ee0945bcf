#pragma once
// Helpers of the channel and data-file tests.

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "measure/qorn_measchan.h"
#include "settings/user.h"
#include "tools_source/logfile.h"

// A controller stand-in that only supplies the error value.
class TestOwner : public CMeasChanOwner {
 public:
  explicit TestOwner(double errorValue = -99.99) : m_dError(errorValue) {}
  double GetErrorValue() const override { return m_dError; }
  double m_dError;
};

// One active user in g_UserList while it lives.
class ActiveUserScope {
 public:
  ActiveUserScope(const char* shortName, const std::string& dataDir, const char* format = "") {
    g_UserList.RemoveAll();
    g_UserList.AddUser(shortName, nullptr);
    CUserItem* user = g_UserList.GetUser(1);
    user->SetDataDir(dataDir.c_str());
    user->SetDataName(format);
    g_UserList.SetActiveUser(shortName);
  }
  ~ActiveUserScope() {
    g_UserList.ClearActiveUser();
    g_UserList.RemoveAll();
  }
  ActiveUserScope(const ActiveUserScope&) = delete;
  ActiveUserScope& operator=(const ActiveUserScope&) = delete;
};

// Little-endian fields of an expected file image.
inline void PutLE(std::string& image, std::size_t offset, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) image[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

inline void PutText(std::string& image, std::size_t offset, const std::string& text) {
  image.replace(offset, text.size(), text);
}

inline long FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}
