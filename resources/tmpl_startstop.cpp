#include "resources/tmpl_startstop.h"

namespace {

using res::Kind;

constexpr res::Control kControls[] = {
    {1, Kind::DefButton, "OK", 495, 7, 50, 14},
    {2, Kind::Button, "Cancel", 495, 24, 50, 14},
    {-1, Kind::GroupBox, "Aktueller User", 7, 7, 410, 79},
    {-1, Kind::Static, "User name", 13, 23, 80, 9},
    {IDC_START_USERNAME, Kind::Edit, "", 107, 22, 110, 12, res::kReadOnly | res::kCenter},
    {-1, Kind::Static, "Datenfile Verzeichnis", 15, 43, 80, 9},
    {IDC_START_DATADIR, Kind::Edit, "", 107, 43, 292, 12, res::kReadOnly},
    {-1, Kind::Static, "Datenfile Formatstring", 14, 63, 80, 9},
    {IDC_START_NAMEFORMAT, Kind::Edit, "", 107, 62, 292, 12, res::kReadOnly},
    {IDC_START_GRID, Kind::Static, "Static", 7, 99, 538, 229},
};

}  // namespace

const res::Dialog kTmplStartStop{IDD_STARTSTOP, "Kanäle starten und stoppen", 552, 335, 8, kControls};
