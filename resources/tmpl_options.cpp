#include "resources/tmpl_options.h"

namespace {

using res::Kind;

constexpr res::Control kControls[] = {
    {1, Kind::DefButton, "OK", 470, 7, 50, 14},
    {2, Kind::Button, "Cancel", 470, 24, 50, 14},
    {IDC_DEFAULT, Kind::Button, "Default", 470, 47, 50, 17},
    {IDC_OPT_VERSION, Kind::Static, "Static", 15, 16, 389, 8},
    {IDC_OPT_SCREEN, Kind::Static, "Static", 14, 47, 236, 8},
    {-1, Kind::GroupBox, "Verzeichnisse und Pfade", 7, 72, 517, 146},
    {-1, Kind::Static, "Benutzer Verzeichnis", 13, 90, 91, 9},
    {IDC_OPT_USERDIR, Kind::Edit, "", 124, 89, 386, 12, res::kReadOnly},
    {-1, Kind::Static, "Pfad für Programm Optionen", 13, 115, 91, 9},
    {IDC_OPT_OPTIONSFILE, Kind::Edit, "", 124, 114, 386, 12, res::kReadOnly},
    {-1, Kind::Static, "Pfad für Reportfile", 13, 140, 91, 9},
    {IDC_OPT_REPORTFILE, Kind::Edit, "", 124, 139, 386, 12, res::kReadOnly},
    {-1, Kind::Static, "Pfad für User Liste", 13, 165, 91, 9},
    {IDC_OPT_USERLIST, Kind::Edit, "", 124, 164, 386, 12, res::kReadOnly},
    {-1, Kind::Static, "Pfad für Konfig File", 13, 190, 91, 9},
    {IDC_OPT_CONFIG, Kind::Edit, "", 124, 189, 386, 12, res::kReadOnly},
};

}  // namespace

const res::Dialog kTmplOptions{IDD_OPTIONS, "Programm Optionen", 531, 234, 8, kControls};
