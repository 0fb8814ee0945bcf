#include "resources/tmpl_gridsetup.h"

namespace {

constexpr res::Control kControls[] = {
    {1, res::Kind::DefButton, "OK", 330, 7, 50, 17},
    {2, res::Kind::Button, "Cancel", 330, 28, 50, 17},
    {IDC_SETUP_GRID, res::Kind::GroupBox, "Static", 7, 24, 314, 186},
    {IDC_SETUP_NAME, res::Kind::Edit, "", 45, 7, 273, 12, res::kReadOnly},
    {-1, res::Kind::Static, "Name", 7, 7, 28, 8},
    {IDC_DEFAULT, res::Kind::Button, "Default", 330, 52, 50, 17},
};

}  // namespace

const res::Dialog kTmplGridSetup{IDD_GRIDSETUP, "Setup Spalten Paramerter", 387, 218, 8, kControls};
