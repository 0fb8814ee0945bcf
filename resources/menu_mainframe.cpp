#include "resources/menu_mainframe.h"

namespace {

using res::MenuItem;

constexpr MenuItem kFile[] = {
    {ID_FILE_NEW, "&Neu\tStrg+N"},
    {ID_FILE_OPEN, "Ö&ffnen...\tStrg+O"},
    {ID_FILE_SAVE, "S&peichern\tStrg+S"},
    {ID_FILE_SAVE_AS, "Speichern &unter..."},
    {0, nullptr},
    {ID_FILE_PRINT, "&Drucken...\tStrg+P"},
    {ID_FILE_PRINT_PREVIEW, "Sei&tenansicht"},
    {ID_FILE_PRINT_SETUP, "Drucker&einrichtung..."},
    {0, nullptr},
    {ID_FILE_MRU_FILE1, "Letzte Datei"},
    {0, nullptr},
    {ID_APP_EXIT, "&Beenden"},
};

constexpr MenuItem kEdit[] = {
    {ID_EDIT_UNDO, "&Rückgängig\tStrg+Z"},
    {0, nullptr},
    {ID_EDIT_CUT, "&Ausschneiden\tStrg+X"},
    {ID_EDIT_COPY, "&Kopieren\tStrg+C"},
    {ID_EDIT_PASTE, "E&infügen\tStrg+V"},
};

constexpr MenuItem kView[] = {
    {ID_VIEW_TOOLBAR, "&Symbolleiste", true},
    {ID_VIEW_STATUS_BAR, "S&tatusleiste", true},
};

constexpr MenuItem kMeas[] = {
    {ID_MEAS_STARTSTOP, "&Start / Stop"},
    {0, nullptr},
    {ID_MEAS_SETUP, "&Setup"},
    {ID_MEAS_HARDWARE, "&Hardware"},
    {ID_MEAS_CHANNELS, "&Messkanäle"},
};

constexpr MenuItem kSettings[] = {
    {ID_PROGRAM_OPTIONS, "Programm Optionen"},
    {0, nullptr},
    {ID_ADMIN_PASSWORD, "Administrator Passwort eingeben"},
    {0, nullptr},
    {ID_SETUP_RESULT_TABLE, "Setup Ergebnis Tabelle"},
    {ID_USER_DIRECTORY, "Benutzer Verzeichnis auswählen"},
    {ID_CONFIG_FILE, "Konfigurations File auswählen"},
};

constexpr MenuItem kHelp[] = {
    {ID_APP_ABOUT, "Inf&o über KELVIX..."},
    {0, nullptr},
    {ID_REPORTFILE_OPEN, "Reportfile öffnen"},
    {ID_REPORTFILE_DELETE, "Reportfile löschen"},
    {0, nullptr},
    {ID_ERROR_ACKNOWLEDGE, "Fehler quittieren"},
    {0, nullptr},
};

constexpr res::Menu kMenus[] = {
    {"&Datei", kFile},       {"&Bearbeiten", kEdit},      {"&Ansicht", kView},
    {"Messung", kMeas},      {"Einstellungen", kSettings}, {"&Hilfe", kHelp},
};

constexpr res::Accel kAccels[] = {
    {res::kCtrl, 'N', ID_FILE_NEW},
    {res::kCtrl, 'O', ID_FILE_OPEN},
    {res::kCtrl, 'S', ID_FILE_SAVE},
    {res::kCtrl, 'P', ID_FILE_PRINT},
    {res::kCtrl, 'Z', ID_EDIT_UNDO},
    {res::kCtrl, 'X', ID_EDIT_CUT},
    {res::kCtrl, 'C', ID_EDIT_COPY},
    {res::kCtrl, 'V', ID_EDIT_PASTE},
    {res::kAlt, res::kVkBack, ID_EDIT_UNDO},
    {res::kShift, res::kVkDelete, ID_EDIT_CUT},
    {res::kCtrl, res::kVkInsert, ID_EDIT_COPY},
    {res::kShift, res::kVkInsert, ID_EDIT_PASTE},
    {0, res::kVkF6, ID_NEXT_PANE},
    {res::kShift, res::kVkF6, ID_PREV_PANE},
};

constexpr int kToolbar[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0,
                            ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_FILE_PRINT, 0, ID_APP_ABOUT};

constexpr int kIndicators[] = {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// The program's own prompts, and the framework's standard German ones with
// their short names for the tool tips.
struct Prompt {
  int id;
  const char* prompt;
  const char* tip;
};

constexpr Prompt kPrompts[] = {
    {ID_MEAS_SETUP, "Einstellungen Messung", ""},
    {ID_MEAS_HARDWARE, "Einstellungen Messkanäle", ""},
    {ID_MEAS_STARTSTOP, "Tabelle zum Starten der Messung", ""},
    {ID_ADMIN_PASSWORD, "Mit Admin Passwort wird die Setup Sperre aufgehoben", ""},
    {ID_CONFIG_FILE, "Konfiguration", ""},
    {ID_PROGRAM_OPTIONS, "Öffnet den Dialog zum Bearbeiten der Programm Optionen", ""},
    {ID_SETUP_RESULT_TABLE, "Einstellungen Tabellenspalten", ""},
    {ID_REPORTFILE_OPEN, "Das Reportfile im Editor öffnen", ""},
    {ID_USER_DIRECTORY, "Öffnet den Dialog zur Eingabe des Benutzer Verzeichnisses", ""},
    {ID_REPORTFILE_DELETE, "File löschen", ""},
    {ID_ERROR_ACKNOWLEDGE, "Fehler bestätigen und Fehlerflag löschen", ""},
    {ID_FILE_NEW, "Erstellt ein neues Dokument", "Neu"},
    {ID_FILE_OPEN, "Öffnet ein bestehendes Dokument", "Öffnen"},
    {ID_FILE_SAVE, "Speichert das aktive Dokument", "Speichern"},
    {ID_FILE_SAVE_AS, "Speichert das aktive Dokument unter neuem Namen", "Speichern unter"},
    {ID_FILE_PRINT_SETUP, "Ändert die Druckeroptionen", "Druckeinrichtung"},
    {ID_FILE_PRINT, "Druckt das aktive Dokument", "Drucken"},
    {ID_FILE_PRINT_PREVIEW, "Zeigt ganze Seiten an", "Seitenansicht"},
    {ID_FILE_MRU_FILE1, "Öffnet dieses Dokument", ""},
    {ID_APP_ABOUT, "Zeigt Programm-, Versions- und Copyright-Informationen an", "Info"},
    {ID_APP_EXIT, "Beendet die Anwendung", "Beenden"},
    {ID_EDIT_UNDO, "Macht die letzte Aktion rückgängig", "Rückgängig"},
    {ID_EDIT_CUT, "Schneidet die Markierung aus und kopiert sie in die Zwischenablage", "Ausschneiden"},
    {ID_EDIT_COPY, "Kopiert die Markierung in die Zwischenablage", "Kopieren"},
    {ID_EDIT_PASTE, "Fügt den Inhalt der Zwischenablage ein", "Einfügen"},
    {ID_VIEW_TOOLBAR, "Blendet die Symbolleiste ein oder aus", "Symbolleiste ein/aus"},
    {ID_VIEW_STATUS_BAR, "Blendet die Statusleiste ein oder aus", "Statusleiste ein/aus"},
};

const Prompt* FindPrompt(int id) {
  for (const Prompt& p : kPrompts) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

}  // namespace

const char* const kDocTemplateString = "KELVIX\n\nKELVIX\n\n\nKelvix.Document\nKelvix Document";
const char* const kAppTitle = "KELVIX";
const char* const kUntitledName = "Unbenannt";
const char* const kIdleText = "Bereit";

const std::span<const res::Menu> kMainMenu{kMenus};
const std::span<const res::Accel> kMainAccelerators{kAccels};
const std::span<const int> kMainToolbar{kToolbar};
const std::span<const int> kStatusIndicators{kIndicators};

const char* CommandPrompt(int id) {
  const Prompt* p = FindPrompt(id);
  return p != nullptr ? p->prompt : "";
}

const char* CommandToolTip(int id) {
  const Prompt* p = FindPrompt(id);
  return p != nullptr ? p->tip : "";
}

const char* IndicatorText(int id) {
  switch (id) {
    case ID_INDICATOR_CAPS: return "UF";
    case ID_INDICATOR_NUM: return "NUM";
    case ID_INDICATOR_SCRL: return "RF";
    default: return "";
  }
}
