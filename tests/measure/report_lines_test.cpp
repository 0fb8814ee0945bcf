// A failure that a user can meet leaves a report line that says what failed
// and why, not only its code and place.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "can/canlibload.h"
#include "measure/qorn_datafile.h"
#include "measure/qorn_meas.h"
#include "settings/proginifile.h"
#include "settings/user.h"
#include "support/scripted_msgbox.h"
#include "support/temp_dir.h"
#include "tools_source/logfile.h"

namespace {

// The fixture points the report file at a file in the temporary folder so that each case's line
// can be read back, and the destructor resets it and the CAN library name so that later tests
// neither write here nor load the missing library.
class ReportLines : public ::testing::Test {
 protected:
  ReportLines() : log_(dir_.file("KELVIX.LOG")) { g_LogFile.SetFileName(log_.c_str()); }
  ~ReportLines() override {
    g_LogFile.SetFileName("");
    SetCanlibFileName(nullptr);
  }

  // The last line of the report file, without its line end.
  std::string LastLine() const {
    std::string text = ReadFileBytes(log_);
    // A trailing line end is cut first so that the search below finds the one before the last
    // line: "a\r\nb\r\n" becomes "a\r\nb" and yields "b"; text without any line end comes back
    // whole.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
    const std::size_t start = text.rfind("\r\n");
    return start == std::string::npos ? text : text.substr(start + 2);
  }

  TempDir dir_;
  std::string log_;
};

TEST_F(ReportLines, NameWhatFailedAndWhy) {
  const std::string missingFolder = dir_.file("gone");
  const std::string userFile = dir_.file("KELVIX.USR");
  const std::string optionsFile = dir_.file("KELVIX.OPT");
  // The user file has a section but no user entries, which the load reports as -3.
  ASSERT_TRUE(WriteFileBytes(userFile, "[ADMIN]\r\nPassword=x\r\n"));
  const char kNoSuchFile[] = "Datei oder Verzeichnis nicht gefunden";

  // Each case returns the failing call's code; source and text give the place and the start that
  // the report line must show.
  struct Case {
    const char* what;
    std::function<int()> fail;
    int code;
    const char* source;
    std::string text;
  };
  const Case cases[] = {
      {"data file in a missing folder",
       [&] {
         CDataFile file;
         return file.Open((missingFolder + "/K1.dat").c_str(), TRUE, FALSE, FALSE, TRUE, FALSE);
       },
       -1, "qorn_datafile", "Datenfile <" + missingFolder + "/K1.dat> nicht ge\xF6" "ffnet: " + kNoSuchFile},
      {"data file record before its header",
       [&] {
         CDataFile file;
         // A failed open returns 0, which no case expects, so it shows as a code mismatch rather
         // than passing.
         if (file.Open(dir_.file("K2.dat").c_str(), TRUE, FALSE, FALSE, TRUE, FALSE) != 0) return 0;
         return file.WriteRecord();
       },
       -2, "qorn_datafile", "Datenfile <" + dir_.file("K2.dat") + "> - Kopf fehlt - Messwert nicht geschrieben"},
      {"data file record after the file was deleted",
       [&] {
         const std::string path = dir_.file("K4.dat");
         CDataFile file;
         if (file.Open(path.c_str(), TRUE, FALSE, FALSE, TRUE, FALSE) != 0 || file.WriteHeader() != 0) return 0;
         // The file goes away after its header is written, so the record write finds nothing under
         // its path and fails with -3.
         std::remove(path.c_str());
         return file.WriteRecord();
       },
       -3, "qorn_datafile",
       "Datenfile <" + dir_.file("K4.dat") + "> - Schreiben fehlgeschlagen: Datei unter ihrem Pfad nicht mehr "
       "vorhanden (gel\xF6scht oder verschoben)"},
      {"data file of an unknown version",
       [&] {
         const std::string path = dir_.file("K3.dat");
         WriteFileBytes(path, std::string("\0\0\0\0\0\0\0\0\0\0\x07\0", 12));
         // Any message box the header read raises gets a scripted answer instead of waiting for a
         // user.
         ScriptedMessageBoxes boxes;
         CDataFile file;
         if (file.Open(path.c_str(), FALSE, TRUE, FALSE, FALSE, FALSE) != 0) return 0;
         return file.ReadHeader();
       },
       -22, "qorn_datafile", ""},
      {"user list without users",
       [&] {
         CUserList list;
         return list.Load(userFile.c_str());
       },
       -3, "user", "File " + userFile + " - Keine User Eintr\xE4ge vorhanden"},
      {"user list into a missing folder",
       [&] {
         CUserList list;
         list.AddUser("Anna", nullptr);
         return list.Save((missingFolder + "/KELVIX.USR").c_str());
       },
       -2, "user", "File " + missingFolder + "/KELVIX.USR - Ordner " + missingFolder + " nicht gefunden"},
      {"CAN library missing",
       [&] {
         // The library name can never load, so opening CAN fails at loading the library and
         // reports the loader's own message.
         SetCanlibFileName("libkelvix_no_canlib_here.so");
         CMeasure meas;
         return meas.OpenCan();
       },
       -1, "qorn_meas",
       "CAN Verbindung konnte nicht ge\xF6" "ffnet werden - Kvaser Treiber CanOpen - Dll <libkelvix_no_canlib_here.so> "
       "nicht geladen - Fehler LoadLibrary: libkelvix_no_canlib_here.so: cannot open shared object file: "
       "No such file or directory"},
      {"options file missing",
       [&] {
         CProgIniFile ini;
         ini.m_colsUser.SetName("GRID_USER");
         return ini.LoadOptions(optionsFile.c_str());
       },
       -2, "proginifile", "Optionsfile " + optionsFile + " nicht gefunden"},
      {"options file into a missing folder",
       [&] {
         CProgIniFile ini;
         ini.m_colsUser.SetName("GRID_USER");
         return ini.SaveOptions((missingFolder + "/KELVIX.OPT").c_str());
       },
       -1, "proginifile",
       "Fehler bei Options File Schreiben - Optionsfile " + missingFolder + "/KELVIX.OPT Anlegen fehlgeschlagen: " +
           kNoSuchFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.fail(), c.code);
    // For code -2 and source "user" the place is " (-2) - Datei: user (Zeile "; the line number
    // after it is not checked.
    const std::string place = " (" + std::to_string(c.code) + ") - Datei: " + c.source + " (Zeile ";
    // An rfind at position 0 tests only for a prefix, so the line must begin with the text
    // directly followed by the place.
    EXPECT_EQ(LastLine().rfind(c.text + place, 0), 0u) << LastLine();
  }
}

}  // namespace
