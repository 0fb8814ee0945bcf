#pragma once
// The CAN interface: channel, bit rate, status and the CAN layer's logs.

#include "resources/dlgtemplate.h"

constexpr int IDD_CANIFC = 145;
constexpr int IDC_CAN_NAME = 1080;
constexpr int IDC_CAN_BAUDRATE = 1013;
constexpr int IDC_CAN_STATUS = 1079;
constexpr int IDC_CAN_STOP = 3;
constexpr int IDC_CAN_START = 4;
constexpr int IDC_CAN_ERRCOUNT = 1081;
constexpr int IDC_CAN_ERRORS = 1082;
constexpr int IDC_CAN_INFO = 1078;

extern const res::Dialog kTmplCanIfc;
