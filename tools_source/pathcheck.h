#pragma once
// Checks and creation of the folder typed into the folder chooser. A path is
// absolute: "/" alone is the root, every level after it is one folder name.

#include <string>

#include "platform/wintypes.h"

namespace pathcheck {

// Results of CheckFolder and ConfirmFolder.
constexpr int kFolderOk = 0;
constexpr int kFolderInvalid = 1;
constexpr int kFolderNotCreated = 2;
constexpr int kFolderDeclined = -1;  // ConfirmFolder: the user did not want it created

// One folder name: not empty; neither first nor last character a TAB, a
// blank or "."; none of  " * / : < > ? \ |  anywhere.
BOOL IsFolderNameValid(LPCSTR name);

// The form of path (absolute, at most MAX_PATH - 1 characters, every level a
// valid name, no "/" after the last level) and, unless validateOnly, every
// missing level created from left to right. kFolderOk, kFolderInvalid, or
// kFolderNotCreated when a level is not a folder afterwards; levels created
// before a failing one remain. An invalid path creates nothing.
int CheckFolder(LPCSTR path, BOOL validateOnly);

// A folder that exists is accepted at once; a missing one is created after
// the user agreed. Refusals are told to the user through the message-box
// seam. kFolderOk, kFolderDeclined, kFolderInvalid or kFolderNotCreated.
int ConfirmFolder(LPCSTR path);

// Appends "/" and folder to path (only folder after the root "/"). 1 when
// path is null or empty, or when the result would not fit into size bytes
// (path is then unchanged); 0 otherwise, also when folder is null, which
// changes nothing.
int AppendFolder(char* path, LPCSTR folder, int size = MAX_PATH);

// Tells the user that a chosen path has characters that the program cannot
// keep; shown is the path with "?" in their place.
void TellUnstorablePath(LPCSTR shown);

// True when path names an existing folder (a file of that name is none).
bool FolderExists(LPCSTR path);

// Whether the running user can create files in the folder, found by making
// one and removing it again (the rights alone do not say it: a read-only
// file system, root, access lists). "" when it can; else why not, as it
// follows a folder name in a German message.
std::string FolderWriteProblem(LPCSTR folder);

}  // namespace pathcheck
