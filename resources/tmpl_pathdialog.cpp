#include "resources/tmpl_pathdialog.h"

namespace {

constexpr res::Control kControls[] = {
    {IDC_PATH_TITLE, res::Kind::Static, "", 7, 7, 218, 17},
    {IDC_PATH_EDIT, res::Kind::Edit, "", 7, 27, 218, 13},
    {IDC_PATH_TREE, res::Kind::GroupBox, "", 7, 44, 218, 150},
    {IDC_PATH_STATUS, res::Kind::Static, "", 7, 196, 218, 8, res::kHidden},
    {1, res::Kind::DefButton, "OK", 121, 200, 50, 14},
    {2, res::Kind::Button, "Cancel", 175, 200, 50, 14},
};

}  // namespace

const res::Dialog kTmplPathDialog{0, "Ordner suchen", 232, 221, 8, kControls};
