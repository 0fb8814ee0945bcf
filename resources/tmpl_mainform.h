#pragma once
// The main form: the live channel table, the status fields, the active-user
// box and the START / STOP button.

#include "resources/dlgtemplate.h"

constexpr int IDD_MAIN_FORM = 101;

constexpr int IDC_START_STOP = 1000;
constexpr int IDC_HW_STATUS = 1001;
constexpr int IDC_MEAS_STATUS = 1002;
constexpr int IDC_RESULT_GRID = 1009;
constexpr int IDC_ACTIVE_USER = 1020;
constexpr int IDC_STATUS_FRAME = 1027;
constexpr int IDC_LABEL_HARDWARE = 1028;
constexpr int IDC_LABEL_MEAS = 1029;
constexpr int IDC_LABEL_USER = 1030;
constexpr int IDC_USER_LIST = 1052;

extern const res::Dialog kTmplMainForm;
