#pragma once
// The column-setup dialog: the table's name, the table of its columns, OK,
// Cancel and Default.

#include "resources/dlgtemplate.h"

constexpr int IDD_GRIDSETUP = 141;
constexpr int IDC_SETUP_GRID = 1051;  // placeholder that the table takes over
constexpr int IDC_SETUP_NAME = 1054;
constexpr int IDC_DEFAULT = 4;

extern const res::Dialog kTmplGridSetup;
