#include "resources/tmpl_setmeas.h"

namespace {

using res::Kind;

constexpr res::Control kControls[] = {
    {IDC_SETMEAS_LOCKSTATE, Kind::Static, "--", 13, 7, 325, 12},
    {1, Kind::DefButton, "OK", 375, 7, 50, 14, res::kDisabled},
    {2, Kind::Button, "Cancel", 375, 24, 50, 14},
    {-1, Kind::GroupBox, "Messung", 7, 29, 354, 120},
    {-1, Kind::Static, "Messintervall [sec]", 14, 42, 93, 8},
    {IDC_SETMEAS_INTERVAL, Kind::Edit, "", 141, 41, 93, 12, res::kDisabled},
    {-1, Kind::Static, "10..250 Sekunden", 246, 44, 93, 8},
    {-1, Kind::Static, "Sicherungs Intervall [min]", 14, 63, 93, 8},
    {IDC_SETMEAS_AUTOSAVE, Kind::Edit, "", 141, 61, 93, 12, res::kDisabled},
    {-1, Kind::Static, "1..60 Minuten", 246, 64, 93, 8},
    {-1, Kind::Static, "Mittelwerte pro Messung", 14, 84, 93, 8},
    {IDC_SETMEAS_AVERAGES, Kind::Edit, "", 141, 81, 93, 12, res::kDisabled},
    {-1, Kind::Static, "1..20 Werte", 246, 84, 93, 8},
    {-1, Kind::Static, "Fehlerwert", 14, 105, 93, 8},
    {IDC_SETMEAS_ERRORVALUE, Kind::Edit, "", 141, 101, 93, 12, res::kDisabled},
    {-1, Kind::Static, "Trigger Modus", 14, 126, 93, 8},
    {IDC_SETMEAS_TRIGGER, Kind::DropList, "", 141, 121, 93, 79, res::kVScroll | res::kDisabled},
    {-1, Kind::GroupBox, "CAN Interface KVASER", 7, 164, 330, 65},
    {-1, Kind::Static, "CAN Channel", 15, 186, 93, 8},
    {IDC_SETMEAS_INTERFACE, Kind::Edit, "", 124, 182, 129, 14, res::kReadOnly},
    {-1, Kind::Static, "CAN Baudrate", 15, 208, 93, 8},
    {IDC_SETMEAS_BAUDRATE, Kind::Edit, "", 124, 206, 129, 14, res::kReadOnly},
    {IDC_SETMEAS_CANINFO, Kind::Button, "CAN Info", 276, 190, 56, 20},
};

}  // namespace

const res::Dialog kTmplSetMeas{IDD_SETMEAS, "Setup Messung", 432, 260, 8, kControls};
