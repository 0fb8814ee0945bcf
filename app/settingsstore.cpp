/*
 * Reads and writes single settings in a wxFileConfig file whose path SettingsStorePath derives
 * from the environment. Each call opens the file anew, and a write first creates any missing
 * folder, then flushes at once.
 */
#include "app/settingsstore.h"

#include <wx/fileconf.h>
#include <wx/filename.h>

#include <cstdlib>

#include "grid/wxtext.h"

namespace {

constexpr const char* kVendor = "NOVTRA";
constexpr const char* kApp = "KELVIX";

// Entry e of section s becomes the absolute config key "/s/e".
wxString Key(LPCSTR section, LPCSTR entry) { return "/" + ToWx(section) + "/" + ToWx(entry); }

// Opened anew for every access, so that a changed XDG_CONFIG_HOME takes effect.
wxFileConfig Open() {
  const wxString file(SettingsStorePath().c_str(), *wxConvFileName);
  return wxFileConfig(kApp, kVendor, file, wxString(), wxCONFIG_USE_LOCAL_FILE);
}

}  // namespace

std::string SettingsStorePath() {
  std::string dir;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute XDG_CONFIG_HOME counts. A relative or empty one falls back to HOME, and with
  // HOME unset the folder becomes "/.config".
  if (xdg != nullptr && xdg[0] == '/') {
    dir = xdg;
  } else {
    const char* home = std::getenv("HOME");
    dir = std::string(home != nullptr ? home : "") + "/.config";
  }
  return dir + "/" + kVendor + "/" + kApp + ".conf";
}

std::string GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR def) {
  wxFileConfig cfg = Open();
  wxString value;
  // A missing entry yields def, or "" when def is null.
  if (!cfg.Read(Key(section, entry), &value)) return def != nullptr ? def : "";
  return FromWx(value);
}

BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
  const wxFileName file(wxString(SettingsStorePath().c_str(), *wxConvFileName));
  // wxPATH_MKDIR_FULL creates every missing parent too. A failure returns FALSE before anything is
  // written.
  if (!file.DirExists() && !wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) return FALSE;
  wxFileConfig cfg = Open();
  if (!cfg.Write(Key(section, entry), ToWx(value != nullptr ? value : ""))) return FALSE;
  // Flush writes the file now, so a failed disk write shows up here as FALSE.
  return cfg.Flush() ? TRUE : FALSE;
}
