#pragma once
// The name-format dialog: the format string of a user's data-file names and
// the list of the codes it may contain.

#include "resources/dlgtemplate.h"

constexpr int IDD_FILESTRING = 134;
constexpr int IDC_FILESTRING_FORMAT = 1008;

extern const res::Dialog kTmplFileString;
