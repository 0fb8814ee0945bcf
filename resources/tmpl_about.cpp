#include "resources/tmpl_about.h"

namespace {

constexpr res::Control kControls[] = {
    {-1, res::Kind::Icon, "", 11, 17, 20, 20},
    {1, res::Kind::DefButton, "OK", 276, 7, 50, 14},
    {IDC_ABOUT_VERSION, res::Kind::Static, "--", 47, 22, 193, 8},
    {IDC_ABOUT_REVISION, res::Kind::Static, "--", 47, 38, 193, 8},
    {-1, res::Kind::Static, "NOVTRA - CAN-Datenlogger für Temperaturmessung", 47, 54, 256, 8},
};

}  // namespace

const res::Dialog kTmplAbout{IDD_ABOUTBOX, "Info über KELVIX", 333, 86, 8, kControls};
