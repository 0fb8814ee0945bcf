#pragma once
// "Übersicht Hardware": the module's EEPROM image as a tree.

#include "resources/dlgtemplate.h"

constexpr int IDD_HARDWARE = 136;
constexpr int IDC_HW_TREE = 1010;
constexpr int IDC_HW_READAGAIN = 1032;

extern const res::Dialog kTmplHardware;
