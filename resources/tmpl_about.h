#pragma once
// The about box: version and revision of the program.

#include "resources/dlgtemplate.h"

constexpr int IDD_ABOUTBOX = 100;

constexpr int IDC_ABOUT_VERSION = 1022;
constexpr int IDC_ABOUT_REVISION = 1023;

extern const res::Dialog kTmplAbout;
