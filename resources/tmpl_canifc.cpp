#include "resources/tmpl_canifc.h"

namespace {

using res::Kind;

constexpr res::Control kControls[] = {
    {2, Kind::Button, "Schliessen", 463, 7, 50, 14},
    {1, Kind::DefButton, "OK", 463, 29, 50, 14, res::kHidden | res::kDisabled},
    {-1, Kind::GroupBox, "CAN Kanal", 7, 7, 223, 124},
    {-1, Kind::Static, "Kanal Name", 22, 23, 46, 9},
    {IDC_CAN_NAME, Kind::Edit, "", 22, 34, 185, 12, res::kReadOnly},
    {-1, Kind::Static, "Baudrate", 23, 54, 46, 9},
    {IDC_CAN_BAUDRATE, Kind::DropDown, "", 23, 68, 185, 48, res::kVScroll | res::kDisabled},
    {-1, Kind::Static, "Status", 25, 88, 46, 9},
    {IDC_CAN_STATUS, Kind::Edit, "", 24, 104, 185, 12, res::kReadOnly},
    {IDC_CAN_STOP, Kind::Button, "Stop CAN", 274, 23, 88, 14},
    {IDC_CAN_START, Kind::Button, "Start CAN", 276, 49, 88, 14},
    {-1, Kind::Static, "Fehler", 277, 86, 46, 9},
    {IDC_CAN_ERRCOUNT, Kind::Edit, "", 277, 105, 185, 12, res::kReadOnly},
    {IDC_CAN_ERRORS, Kind::ListBox, "", 7, 140, 506, 94, res::kAlwaysVScroll},
    {IDC_CAN_INFO, Kind::ListBox, "", 7, 247, 506, 132, res::kVScroll},
};

}  // namespace

const res::Dialog kTmplCanIfc{IDD_CANIFC, "Dialog", 520, 386, 8, kControls};
