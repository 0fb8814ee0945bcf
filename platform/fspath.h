#pragma once
// Paths are Windows-1252 in memory, like all text, and UTF-8 on disk, the
// form that every other program of the desktop reads. Every path that goes
// to the system, and every name that comes from it, crosses here.
//
// ASCII stays byte for byte. The five bytes that Windows-1252 leaves open
// (81, 8D, 8F, 90, 9D) stand for the control characters of the same number,
// as Windows maps them, so that every path in memory has exactly one form
// on disk and comes back unchanged.

#include <string>
#include <string_view>

// The form on disk of a path (or of any text handed to the system, such as
// a program's argument).
std::string ToSystemPath(std::string_view path);

// A path or name as the system gives it, in memory. False when a character
// has no Windows-1252 form or the bytes are no UTF-8: such a name cannot be
// kept, and *path then shows "?" in place of each of those characters, for
// a message only.
bool FromSystemPath(std::string_view system, std::string* path);
