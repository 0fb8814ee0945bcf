/*
 * Makes shell decisions that need no window. It parses the command line for the admin switch and
 * the document argument, and picks refusal and status texts. It finds the active user's entry,
 * defines the four grid column sets in the program's ini object, and derives a file chooser's
 * start folder and wx filter.
 */
#include "app/shellrules.h"

#include <sys/stat.h>

#include "platform/cp1252.h"
#include "platform/fspath.h"
#include "settings/proginifile.h"
#include "tools_source/pathcheck.h"
#include "tools_source/strtools.h"

bool HasAdminSwitch(const std::string& commandLine) {
  const std::size_t at = commandLine.find("/ADMIN");
  // The at > 0 check rejects a match at position 0. "/ADMIN x" gives false, while "prog /ADMIN"
  // gives true. "prog /ADMINX" also gives true, since find checks no word end.
  return at != std::string::npos && at > 0;
}

std::string JoinCommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) {
    // Arguments that contain blanks are not quoted, so the joined line cannot be split back
    // reliably.
    if (!line.empty()) line += ' ';
    line += a;
  }
  return line;
}

namespace {

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(ToSystemPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Every absolute path starts with "/" here: only "/" and a single word is a switch.
bool IsSwitchArgument(const std::string& arg) {
  // "/X" and "/ADMIN" are switches. "/tmp/a.stp" is not (it has a second slash), and neither is
  // "/" alone (its size is 1).
  return arg.size() > 1 && arg[0] == '/' && arg.find('/', 1) == std::string::npos;
}

}  // namespace

std::string DocumentArgument(const std::vector<std::string>& args) {
  // Starts at 1, skipping the program itself in args[0].
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.empty() || a[0] == '-' || a == "/ADMIN") continue;
    // A one-word absolute path such as "/data" is taken as the document only when it is an
    // existing regular file.
    if (IsSwitchArgument(a) && !IsFile(a)) continue;
    return a;
  }
  return std::string();
}

const char* AccessLockMessage(bool admin, bool measuring, int mode) {
  if (!admin) return shelltext::kNoAdmin;
  // Order matters: a non-admin gets kNoAdmin even while measuring, and any mode other than 1
  // ignores measuring.
  if (mode == 1 && measuring) return shelltext::kStopFirst;
  return nullptr;
}

std::string MeasStatusText(int runningChannels, int failingChannels, int hungChannels, int lateChannels) {
  // Failures count only while something runs. For example, (0, 2, 1, 0) drops the 2 failing and
  // yields kMeasOneHung. The priority is failing, then hung, then late, then stopped or on.
  if (runningChannels <= 0) failingChannels = 0;
  if (failingChannels == 1) return shelltext::kMeasOneFailing;
  if (failingChannels > 1) return StrFormat(shelltext::kMeasFailing, failingChannels);
  if (hungChannels == 1) return shelltext::kMeasOneHung;
  if (hungChannels > 1) return StrFormat(shelltext::kMeasHung, hungChannels);
  if (lateChannels == 1) return shelltext::kMeasOneLate;
  if (lateChannels > 1) return StrFormat(shelltext::kMeasLate, lateChannels);
  if (runningChannels <= 0) return shelltext::kMeasStopped;
  return StrFormat(shelltext::kMeasOn, runningChannels);
}

int FindUserEntry(const std::vector<std::string>& entries, LPCSTR name) {
  if (name == nullptr) return -1;
  // Two users may differ in letter case only: the one of that very name first.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == name) return static_cast<int>(i);
  }
  // Reached only when no exact match exists. For entries {"anna", "Anna"} and name "Anna", the
  // first pass returns 1, not 0.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (EqualNoCaseCp1252(entries[i], name)) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// One column's arguments for AddColumn: id, title, default width and read-only flag. fit stays
// null when the initializer omits it.
struct ColDef {
  int id;
  const char* title;
  int width;
  BOOL readOnly;
  const char* fit = nullptr;  // a typical cell text that the default width shows whole
};

// Typical texts of the columns: names as long as users give them, the start
// time as the channels write it, paths and file names as the default name
// formats make them.
constexpr const char* kFitChannel = "Außenfühler Nord/Süd";
constexpr const char* kFitUser = "Jürgen Müller";
constexpr const char* kFitStartTime = "14.12.2026 - 14:03:22";
constexpr const char* kFitFileName = "Kanal 1_20261214_140322.dat";
constexpr const char* kFitDirectory = "/home/jürgen/Messdaten/Ofen 2";
constexpr const char* kFitComment = "Probe 14 Ofen Süd";
constexpr const char* kFitNameFormat = "&CH_&Y4&MO&DD_&HH&MI&SS.dat";
constexpr const char* kFitStatus = "Schreibfehler";

void Define(CGridColInfo& set, const char* name, const ColDef& heading, std::initializer_list<ColDef> cols,
            std::initializer_list<int> fixed) {
  // Starts from an empty set, so a repeated call does not keep the earlier columns.
  set = CGridColInfo();
  set.SetName(name);
  // The heading is added first with AddColumn's first argument 1, and GetCol(0) is then taken as
  // that heading.
  set.AddColumn(1, heading.id, heading.title, heading.width, heading.readOnly);
  set.GetCol(0)->SetFitText(heading.fit);
  for (const ColDef& c : cols) {
    set.AddColumn(0, c.id, c.title, c.width, c.readOnly);
    set.SetFitTextById(c.id, c.fit);
  }
  // Fixed columns are marked by id after every column has been added.
  for (int id : fixed) set.SetFixedById(id, TRUE);
}

}  // namespace

void DefineColumnSets(CProgIniFile& ini) {
  Define(ini.m_colsUser, "GRID_USER", {1, "User", 80, TRUE},
         {{1, "Kurz-Name", 120, FALSE, kFitUser},
          {2, "Lang-Name", 180, FALSE, kFitUser},
          {3, "Verzeichnis", 250, FALSE, kFitDirectory},
          {4, "Daten Formatstring", 250, FALSE, kFitNameFormat}},
         {1});
  // Columns are passed in list order, not id order, so 11 and 8 come last.
  Define(ini.m_colsResult, "GRID_RESULT", {1, "Kanal", 120, TRUE, kFitChannel},
         {{2, "Ein/Aus", 100, TRUE},
          {4, "Temperatur[°C]", 200, TRUE},
          {5, "Tmp-Min", 80, TRUE},
          {6, "Tmp-Max", 80, TRUE},
          {7, "Tmp-Diff.", 80, TRUE},
          {9, "User", 60, TRUE, kFitUser},
          {10, "Messungen", 80, TRUE},
          {12, "Startzeit", 80, TRUE, kFitStartTime},
          {13, "Datenfile Name", 120, TRUE, kFitFileName},
          {14, "Datenfile Verzeichnis", 150, TRUE, kFitDirectory},
          {11, "Kommentar", 80, TRUE, kFitComment},
          {8, "Widerstand[Ohm]", 180, TRUE}},
         {2});
  Define(ini.m_colsSetup, "GRID_SETUP", {1, "Kanal", 120, TRUE, kFitChannel},
         {{1, "Name", 100, FALSE, kFitChannel}, {16, "Aktiv", 50, FALSE}, {17, "R0", 180, FALSE}}, {1, 16});
  Define(ini.m_colsStart, "GRID_START", {1, "Kanal", 120, TRUE, kFitChannel},
         {{3, "Status", 100, TRUE, kFitStatus},
          {15, "Aktion", 100, FALSE},
          {11, "Kommentar", 150, FALSE, kFitComment},
          {13, "File", 150, FALSE, kFitFileName},
          {14, "Verzeichnis", 180, TRUE, kFitDirectory}},
         {3, 15});
}

ChooserStart ChooserStartFor(const std::string& currentPath, const std::vector<std::string>& fallbackFolders) {
  ChooserStart start;
  const std::size_t slash = currentPath.find_last_of('/');
  // The slash must not be the last character, so "/data/" or a bare name without any slash falls
  // through to the fallbacks.
  if (slash != std::string::npos && slash + 1 < currentPath.size()) {
    // A file directly under the root, such as "/a.stp", gets "/" as its folder instead of "".
    const std::string folder = slash == 0 ? std::string("/") : currentPath.substr(0, slash);
    if (pathcheck::FolderExists(folder.c_str())) {
      start.folder = folder;
      start.name = currentPath.substr(slash + 1);
      return start;
    }
  }
  // The first existing fallback wins. If none exists, both fields stay empty.
  for (const std::string& f : fallbackFolders) {
    if (pathcheck::FolderExists(f.c_str())) {
      start.folder = f;
      break;
    }
  }
  return start;
}

std::string WxFilterOf(const char* filter) {
  std::string s = filter != nullptr ? filter : "";
  while (s.size() >= 2 && s.compare(s.size() - 2, 2, "||") == 0) s.erase(s.size() - 1);
  if (!s.empty() && s.back() == '|') s.pop_back();
  return s;
}
