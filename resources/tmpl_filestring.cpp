#include "resources/tmpl_filestring.h"

namespace {

constexpr res::Control kControls[] = {
    {1, res::Kind::DefButton, "OK", 31, 261, 91, 21},
    {2, res::Kind::Button, "Cancel", 141, 261, 98, 21},
    {-1, res::Kind::Static, "&&CO\tKommentar\t2 Zeichen", 13, 119, 173, 11},
    {-1, res::Kind::Static, "&&CH\tKanalname\t2 Zeichen", 13, 105, 182, 11},
    {IDC_FILESTRING_FORMAT, res::Kind::Edit, "", 7, 73, 266, 12},
    {-1, res::Kind::Static,
     "Eingabe des Formatstrings für die automatische Erstellung des Filenamens beim Start des Messkanals", 7, 7,
     266, 17},
    {-1, res::Kind::Static, "Beispiel: \nFormatstring: &&CO_&&MO&&HH&&MM.xy\nFilename: ", 7, 42, 266, 25},
    {-1, res::Kind::Static, "Die Formatcodes werden entsprechend den folgenden Liste ersetzt.", 7, 31, 266, 13},
    {-1, res::Kind::Static, "&&NO\tIndex\t2 Zeichen", 13, 131, 182, 11},
    {-1, res::Kind::Static, "&&DD\tTag\t2 Zeichen", 16, 166, 182, 11},
    {-1, res::Kind::Static, "&&MO\tMonat\t2 Zeichen", 16, 180, 182, 11},
    {-1, res::Kind::Static, "&&Y2\tJahreszahl\t2 Zeichen", 16, 191, 182, 11},
    {-1, res::Kind::Static, "&&Y4\tJahreszahl\t4 Zeichen", 16, 204, 182, 11},
    {-1, res::Kind::Static, "&&HH\tStunden\t2 Zeichen", 16, 215, 182, 11},
    {-1, res::Kind::Static, "&&MI\tMinuten\t2 Zeichen", 16, 226, 182, 11},
    {-1, res::Kind::Static, "&&SS\tSekunden\t2 Zeichen", 16, 238, 182, 11},
    {-1, res::Kind::GroupBox, "Kanal", 7, 92, 266, 54},
    {-1, res::Kind::GroupBox, "Datum", 7, 158, 266, 97},
};

}  // namespace

const res::Dialog kTmplFileString{IDD_FILESTRING, "Formatstring Filename", 280, 289, 10, kControls};
