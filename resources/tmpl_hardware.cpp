#include "resources/tmpl_hardware.h"

namespace {

using res::Kind;

constexpr res::Control kControls[] = {
    {1, Kind::DefButton, "Schliessen", 319, 7, 66, 20},
    {IDC_HW_TREE, Kind::TreeView, "", 7, 7, 300, 258},
    {IDC_HW_READAGAIN, Kind::Button, "Neu lesen", 319, 38, 66, 20},
};

}  // namespace

const res::Dialog kTmplHardware{IDD_HARDWARE, "Übersicht Hardware", 392, 273, 8, kControls};
