#pragma once
// Helpers of the channel and data-file tests.

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "measure/qorn_measchan.h"
#include "settings/user.h"
#include "support/file_size_limit.h"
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
// One stored record: seconds since start and the temperature.
struct Record {
  DWORD time;
  float value;
};

// The records of a data file's bytes, read as the file lays them out.
inline std::vector<Record> Records(const std::string& bytes) {
  std::vector<Record> out;
  for (size_t ofs = DATAFILE_HEADER_SIZE; ofs + DATAFILE_RECORD_SIZE <= bytes.size(); ofs += DATAFILE_RECORD_SIZE) {
    Record r{};
    std::memcpy(&r.time, bytes.data() + ofs, 4);
    std::memcpy(&r.value, bytes.data() + ofs + 4, 4);
    out.push_back(r);
  }
  return out;
}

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

