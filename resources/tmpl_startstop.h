#pragma once
// Starting and stopping the channels of the active user.

#include "resources/dlgtemplate.h"

constexpr int IDD_STARTSTOP = 138;
constexpr int IDC_START_USERNAME = 1016;
constexpr int IDC_START_DATADIR = 1013;
constexpr int IDC_START_NAMEFORMAT = 1014;
constexpr int IDC_START_GRID = 1012;

extern const res::Dialog kTmplStartStop;
