#pragma once
// Setup of the measurement channels: name, "Aktiv" and R0.

#include "resources/dlgtemplate.h"

constexpr int IDD_MEASCHAN = 139;
constexpr int IDC_MEASCHAN_LOCK = 1034;
constexpr int IDC_MEASCHAN_GRID = 1011;

extern const res::Dialog kTmplMeasChan;
