#pragma once
// File and path helpers on native paths ("/" separated).

#include <string>

#include "platform/wintypes.h"

// 1 when the path names an existing file or folder; 0 otherwise, also for a
// path that ends in a separator.
BOOL FileExists(LPCSTR path);

// out := dir + "/" (unless dir ends in one) + name + ("." + ext unless ext is
// empty), cut to size - 1 characters and terminated. Nothing happens when an
// argument is null or dir is empty.
void BuildPath(LPCSTR dir, LPCSTR name, LPCSTR ext, char* out, int size);

// Splits path into its folder (with the closing separator) and its file name
// with extension. Either output may be null; both hold MAX_PATH characters.
void SplitPath(LPCSTR path, char* dirOut, char* nameOut);

// Appends "/" unless the text ends with one.
void AddBackslash(std::string& path);
