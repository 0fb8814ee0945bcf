#pragma once
// "Setup Messung": the measurement setup.

#include "resources/dlgtemplate.h"

constexpr int IDD_SETMEAS = 135;
constexpr int IDC_SETMEAS_LOCKSTATE = 1034;
constexpr int IDC_SETMEAS_ERRORVALUE = 1020;
constexpr int IDC_SETMEAS_AUTOSAVE = 1021;
constexpr int IDC_SETMEAS_INTERVAL = 1022;
constexpr int IDC_SETMEAS_AVERAGES = 1023;
constexpr int IDC_SETMEAS_TRIGGER = 1025;
constexpr int IDC_SETMEAS_INTERFACE = 1001;
constexpr int IDC_SETMEAS_BAUDRATE = 1002;
constexpr int IDC_SETMEAS_CANINFO = 1053;

extern const res::Dialog kTmplSetMeas;
