#pragma once
// How the frame and the view open the program's dialogs. Each function
// creates its dialog with parent, runs it modally and destroys it; the
// result is kIdOk or kIdCancel (grid/templatedlg.h).

class wxWindow;

int RunSetMeasDialog(wxWindow* parent);    // "Setup Messung"
int RunHardwareDialog(wxWindow* parent);   // "Übersicht Hardware"
int RunOptionsDialog(wxWindow* parent);    // "Programm Optionen"
int RunPasswordDialog(wxWindow* parent);   // "Passwort Eingabe": kIdOk for a correct password
int RunStartStopDialog(wxWindow* parent);  // "Kanäle starten und stoppen"
int RunMeasChanDialog(wxWindow* parent);   // "Setup der Messkanäle"
int RunUserListDialog(wxWindow* parent);   // "Benutzerliste"
