#pragma once
// INI-file access with the semantics of the Windows profile functions.
//
// Section and key names match case-insensitively (Windows-1252 letters too);
// values are trimmed and one pair of enclosing quotes (" or ') is stripped; a
// missing file, section or key gives the default; bytes pass through unchanged
// (Windows-1252 text). Lines may end in CR LF or LF; lines starting with ";"
// are comments.
//
// Writes go through a temporary file in the same folder and a rename, so a
// failed write leaves the old file whole. They update one key in place as
// "key=value" (the key spelled as in the file) and keep every other byte; a
// missing key goes after the last non-blank line of its section, a missing
// section to the end of the file after one blank line; lines written end in
// CR LF. A null value deletes the key line, a null key the section with all
// its lines. The file is created when missing, its folder is not.
//
// Only regular files are read or replaced: a pipe, device or folder at the
// path is refused at once, never waited on.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

// Copies the value (or the default) into buf, cut to size - 1 characters and
// terminated; returns the number of characters copied. A null key lists the
// keys of the section, a null section the section names (each terminated, the
// list ending in an extra NUL; a section without a name is left out).
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size, LPCSTR file);

// The value read as a number (leading blanks, optional sign, decimal digits or
// "0x" and hex digits, up to the first other character), or def when the key
// is missing or its value empty. A value without a number gives 0.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int def, LPCSTR file);

// Writes one key (see above); TRUE when the file was written (or nothing was
// there to delete). FALSE for a null section, a line break in any argument, a
// "=" in the key, a missing folder, a file that may not be written and any
// read or write error.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// The value to write so that the reader gives back exactly this text: put in
// quotes when it has blanks at either end or is itself enclosed in quotes.
std::string IniValueText(std::string_view text);

// An INI file read once and then asked for any number of keys, with exactly
// the answers of the profile functions above; writes go to memory, in the
// bytes that the same writes one by one would leave in the file, and Save puts
// the whole text on disk in one step.
class CIniDocument {
 public:
  enum LoadResult {
    kLoaded = 0,
    kMissing,    // no such file (or folder on the way)
    kFolder,     // a folder at the path
    kNotAFile,   // a pipe, device or socket at the path
    kNoAccess,   // no permission
    kReadError,  // any other failure to read
  };

  CIniDocument();
  ~CIniDocument();
  CIniDocument(const CIniDocument&) = delete;
  CIniDocument& operator=(const CIniDocument&) = delete;

  // Reads the whole file; on any failure the document is empty.
  LoadResult Load(LPCSTR file);
  LoadResult GetLoadResult() const;
  // Why the last Load failed, as it follows a file name in a German message:
  // "nicht gefunden", "ist ein Ordner", "ist keine normale Datei",
  // "nicht lesbar (keine Berechtigung)", "nicht lesbar (Fehler <errno>)";
  // empty after a successful load.
  std::string GetFailureText() const;

  // An empty document.
  void Clear();

  // As GetPrivateProfileStringA / GetPrivateProfileIntA on the loaded file.
  DWORD GetString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size) const;
  UINT GetInt(LPCSTR section, LPCSTR key, int def) const;
  // True when the section holds the key, whatever its value.
  bool HasKey(LPCSTR section, LPCSTR key) const;
  // The names of all sections in file order, nameless ones left out.
  std::vector<std::string> GetSectionNames() const;

  // As WritePrivateProfileStringA, in memory; FALSE for the same refused
  // arguments (the document then stays as it was).
  BOOL Write(LPCSTR section, LPCSTR key, LPCSTR value);
  // Removes every section whose name the test accepts, with all its lines, as
  // deleting them one by one would; returns how many were removed.
  int RemoveSections(const std::function<bool(std::string_view name)>& test);
  // True once a write or removal changed the text since the load.
  bool IsModified() const;

  // The whole text.
  std::string GetText() const;
  // Replaces the file by the text: written beside it, flushed, and renamed
  // over it, so that the file is always the old or the new one whole.
  // Temporary files that a killed save of this file left are removed first.
  // FALSE (the old file untouched) when the folder is missing, the file may
  // not be written or is no regular file, or any write fails.
  BOOL Save(LPCSTR file) const;
  // Why the last Save failed, as it follows a file name in a German message:
  // "ist ein Ordner", "ist keine normale Datei", "ist schreibgeschützt", or
  // the step that failed with the system's text ("Schreiben fehlgeschlagen:
  // No space left on device"); empty after a successful save.
  std::string GetSaveFailureText() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_p;
};
