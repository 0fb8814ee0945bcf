#include "resources/tmpl_mainform.h"

namespace {

// The status frame comes first so that the controls on it are drawn above it.
constexpr res::Control kControls[] = {
    {IDC_STATUS_FRAME, res::Kind::GroupBox, "", 129, 178, 481, 40, res::kNoTabStop},
    {IDC_START_STOP, res::Kind::Button, "START / STOP", 7, 181, 114, 36},
    {IDC_HW_STATUS, res::Kind::Edit, "", 136, 199, 99, 12},
    {IDC_MEAS_STATUS, res::Kind::Edit, "", 268, 199, 99, 12},
    {IDC_RESULT_GRID, res::Kind::GroupBox, "Static", 7, 20, 602, 144, res::kNoTabStop},
    {IDC_LABEL_HARDWARE, res::Kind::Static, "Hardware", 136, 187, 99, 8, res::kCenter},
    {IDC_LABEL_MEAS, res::Kind::Static, "Messung", 268, 187, 99, 8, res::kCenter},
    {IDC_LABEL_USER, res::Kind::Static, "Aktiver Benutzer", 424, 187, 128, 8, res::kCenter},
    {IDC_ACTIVE_USER, res::Kind::DropList, "", 424, 199, 128, 59, res::kVScroll},
    {IDC_USER_LIST, res::Kind::Button, ">>", 570, 196, 28, 16},
    {-1, res::Kind::Static, "Liste der Messkanäle", 7, 7, 195, 9},
};

}  // namespace

const res::Dialog kTmplMainForm{IDD_MAIN_FORM, "", 617, 226, 10, kControls};
