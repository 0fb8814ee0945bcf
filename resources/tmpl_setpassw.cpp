#include "resources/tmpl_setpassw.h"

namespace {

using res::Kind;

// No Cancel button: Escape and the close box cancel.
constexpr res::Control kControls[] = {
    {1, Kind::DefButton, "OK", 279, 7, 50, 14},
    {-1, Kind::Static,
     "Bitte geben Sie hier das Administrator Passwort ein\n"
     "\n"
     "Dieses berechtigt zur Änderung der Setup Parameter\n"
     "Es läuft nach 30 Minuten automatisch ab.",
     7, 7, 256, 38},
    {-1, Kind::Static, "Administrator Passwort", 7, 56, 160, 8},
    // The typed password is not shown.
    {IDC_PASSWORD, Kind::Edit, "", 7, 72, 322, 12, res::kPassword},
};

}  // namespace

const res::Dialog kTmplSetPassw{IDD_SETPASSW, "Passwort Eingabe", 336, 91, 12, kControls};
