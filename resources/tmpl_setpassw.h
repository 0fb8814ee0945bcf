#pragma once
// "Passwort Eingabe": the administrator password.

#include "resources/dlgtemplate.h"

constexpr int IDD_SETPASSW = 142;
constexpr int IDC_PASSWORD = 1001;

extern const res::Dialog kTmplSetPassw;
