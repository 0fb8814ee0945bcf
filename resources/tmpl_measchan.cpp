#include "resources/tmpl_measchan.h"

namespace {

using res::Kind;

constexpr res::Control kControls[] = {
    {1, Kind::DefButton, "OK", 487, 7, 50, 14, res::kDisabled},
    {2, Kind::Button, "Cancel", 487, 24, 50, 14},
    {IDC_MEASCHAN_LOCK, Kind::Static, "--", 7, 7, 325, 12},
    {IDC_MEASCHAN_GRID, Kind::GroupBox, "Messkanäle", 7, 28, 470, 215},
};

}  // namespace

const res::Dialog kTmplMeasChan{IDD_MEASCHAN, "Setup der Messkanäle", 544, 250, 8, kControls};
