#pragma once
// "Programm Optionen": version, screen and the program's paths.

#include "resources/dlgtemplate.h"

constexpr int IDD_OPTIONS = 143;
constexpr int IDC_DEFAULT = 4;
constexpr int IDC_OPT_USERDIR = 1038;
constexpr int IDC_OPT_VERSION = 1046;
constexpr int IDC_OPT_SCREEN = 1047;
constexpr int IDC_OPT_REPORTFILE = 1048;
constexpr int IDC_OPT_USERLIST = 1049;
constexpr int IDC_OPT_CONFIG = 1050;
constexpr int IDC_OPT_OPTIONSFILE = 1052;

extern const res::Dialog kTmplOptions;
