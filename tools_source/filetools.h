#pragma once
// File and path helpers on native paths ("/" separated).

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// Parts of the program's own path, set by SplitProgPath. There is no drive on
// this platform, so g_szDrive stays empty.
extern char g_szDrive[4];
extern char g_szDir[256];    // folder with its closing "/"
extern char g_szFname[256];  // file name without extension
extern char g_szExt[256];    // extension with its dot, or empty
extern std::string g_strProgDir;

// 1 when the path names an existing file or folder; 0 otherwise, also for a
// path that ends in a separator. "*" and "?" in the last part match any entry.
BOOL FileExists(LPCSTR path);
// The same test with the path taken literally: "*" and "?" are ordinary
// characters, so a name never stands for another file.
BOOL PathExists(LPCSTR path);

// Low 32 bits of the size of the first entry found for path (wildcards as in
// FileExists), or 0xFFFFFFFF when there is none.
DWORD GetFileSizeByName(LPCSTR path);

// *size := the size (low 32 bits) of the open file descriptor, and 0; when it
// cannot be read, *size := errno and -2.
int GetFileSizeByHandle(int fd, DWORD* size);

// Builds a file name from the local date and time:
//   mode 0: dir + name + "_YYMMDD_hhmm[_n]." + ext, the first of maxTries names
//           that does not exist yet (-1 and out empty when all exist);
//   mode 1: dir + name + "_YYMMDD." + ext;  mode 2: fullName;  else out unchanged.
// dir is joined without a separator.
int MakeUniqueFileName(int mode, std::string& out, std::string dir, std::string name, std::string ext,
                       std::string fullName, int maxTries);

// Opens the file in the desktop's text viewer, the path passed as one
// argument (no shell). 0 when the viewer was started, -1 for an empty path,
// -2 when it could not be started. A started viewer is not waited for: its
// end is taken by CollectViewerEnds.
int OpenInNotepad(LPCSTR path);

// How a viewer that OpenInNotepad started has ended.
struct ViewerEnd {
  pid_t pid = 0;
  std::string file;    // the path given to OpenInNotepad
  std::string viewer;  // the viewer program started
  int exitStatus = 0;  // when no signal ended it
  int signal = 0;      // the signal that ended it, else 0
  bool Failed() const { return signal != 0 || exitStatus != 0; }
};
// "mit Exit-Status 3 beendet" or "durch Signal 9 beendet".
std::string ViewerEndText(const ViewerEnd& end);
// Reaps, without waiting, the started viewers (and programs of ExecCommand
// that got no reaper) that have ended since the last call, and no other
// process. Returns the viewers among them; one that failed has written a
// report line (code -3). A viewer that runs on is left for a later call.
std::vector<ViewerEnd> CollectViewerEnds();
// How many started programs CollectViewerEnds has yet to take.
size_t PendingViewerCount();

// The viewer program OpenInNotepad starts: the one set here, else the
// environment variable KELVIX_TEXT_VIEWER, else "xdg-open" (found on PATH).
// Null or empty restores the default.
void SetTextViewer(LPCSTR program);
std::string GetTextViewer();

// Starts argv[0] (searched on PATH) with its arguments, without a shell and
// without waiting for it. 0 when it was started; else a Win32-like start
// result below 31 (2 file not found, 3 path not found, 5 access denied,
// 8 out of memory, 11 invalid file), reported as an informational line.
UINT ExecCommand(const std::vector<std::string>& argv);
// The same for a command line of blank-separated words (no quoting, no shell).
UINT ExecCommand(const std::string& cmd);

// out := g_szDrive + g_szDir + fname + "." + ext (no dot when ext is empty or
// begins with one), cut to MAX_PATH - 1 characters. Nothing when an argument is null.
void MakeProgPath(LPCSTR fname, LPCSTR ext, char* out);

// Splits path into g_szDrive, g_szDir, g_szFname, g_szExt and sets g_strProgDir.
void SplitProgPath(LPCSTR path);

// Appends "/" unless the text ends with one (an empty text stays empty).
void AddBackslash(std::string& path);
// The same in a buffer of size bytes, when the separator and terminator fit.
void AddBackslashBuf(char* buf, int size);

// out := dir + "/" (unless dir ends in one) + name + ("." + ext unless ext is
// empty), cut to size - 1 characters and terminated. Nothing happens when an
// argument is null or dir is empty.
void BuildPath(LPCSTR dir, LPCSTR name, LPCSTR ext, char* out, int size);

// out (MAX_PATH bytes) := path with its extension replaced by ext; 0, or -1
// when a pointer is null.
int ChangeExt(LPCSTR path, LPCSTR ext, char* out);

// Splits path into its folder (with the closing separator) and its file name
// with extension. Either output may be null; both hold MAX_PATH characters.
void SplitPath(LPCSTR path, char* dirOut, char* nameOut);
