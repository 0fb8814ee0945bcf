#pragma once
// A user directory as the program finds it after its setup, for the tests
// and benchmarks that run the program, in-process or as a process of its
// own. The settings store it points at is the one of XDG_CONFIG_HOME.

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/settingsstore.h"

// A user directory at userDir: a configuration of `channels` channels on the
// first CAN channel, the users (data files in userDir/data) and, withOptions,
// an empty options file; the settings store points at it. False when a file
// could not be written.
inline bool PrepareProgramUserDir(const std::string& userDir, int channels, const std::vector<std::string>& users,
                                  bool withOptions) {
  std::error_code ec;
  std::filesystem::create_directories(userDir + "/data", ec);
  auto write = [&userDir](const char* name, const std::string& bytes) {
    std::ofstream out(userDir + "/" + name, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    return static_cast<bool>(out);
  };
  std::string stp = "[CAN]\r\nInterface=\r\nBaudrate=250kBaud\r\n[Measure]\r\nSamplingrate[s]=1\r\nAverageCount=3\r\n";
  for (int n = 1; n <= channels; ++n) {
    stp += "[Channel-" + std::to_string(n) + "]\r\nCode=" + std::to_string(100 + n) + "\r\nName=Kanal " +
           std::to_string(n) + "\r\nUnit=\xB0" + "C\r\nPt100=100.0\r\n";
  }
  std::string usr;
  for (std::size_t i = 0; i < users.size(); ++i) {
    usr += "[USER-" + std::to_string(i + 1) + "]\r\nShortName=" + users[i] + "\r\nDataDir=" + userDir +
           "/data\r\nDataName=&CH_&HH&MI&SS.dat\r\n";
  }
  return write("KELVIX.STP", stp) && write("KELVIX.USR", usr) && (!withOptions || write("KELVIX.OPT", "")) &&
         WriteProfileString("Settings", "UserPath", userDir.c_str());
}
