#pragma once
// The user list dialog: the number of users, the active user and the user
// table.

#include "resources/dlgtemplate.h"

constexpr int IDD_USERLIST = 130;
constexpr int IDC_USERLIST_GRID = 1005;  // placeholder that the user table takes over
constexpr int IDC_USERLIST_COUNT = 1006;
constexpr int IDC_USERLIST_ACTIVE = 1007;

extern const res::Dialog kTmplUserList;
