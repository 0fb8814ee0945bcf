#include "resources/tmpl_userlist.h"

namespace {

// The two fields only show the state of the table: nothing typed there is used.
constexpr res::Control kControls[] = {
    {1, res::Kind::DefButton, "OK", 599, 7, 50, 14},
    {2, res::Kind::Button, "Cancel", 599, 24, 50, 14},
    {IDC_USERLIST_GRID, res::Kind::GroupBox, "Static", 7, 35, 578, 399},
    {IDC_USERLIST_ACTIVE, res::Kind::Edit, "", 203, 7, 181, 12, res::kReadOnly},
    {IDC_USERLIST_COUNT, res::Kind::Edit, "", 73, 7, 50, 12, res::kReadOnly},
    {-1, res::Kind::Static, "Angemeldet", 135, 7, 37, 8},
    {-1, res::Kind::Static, "Anzahl Benutzer", 7, 7, 58, 8},
};

}  // namespace

const res::Dialog kTmplUserList{IDD_USERLIST, "Benutzerliste", 656, 441, 8, kControls};
