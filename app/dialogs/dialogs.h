#pragma once
// How the frame and the view open the program's dialogs. Each function
// creates its dialog with parent, runs it modally and destroys it; the
// result is kIdOk or kIdCancel (grid/templatedlg.h).

class wxWindow;

int RunSetMeasDialog(wxWindow* parent);    // "Setup Messung"
int RunHardwareDialog(wxWindow* parent);   // "Übersicht Hardware"
int RunOptionsDialog(wxWindow* parent);    // "Programm Optionen"
int RunPasswordDialog(wxWindow* parent);   // "Passwort Eingabe": kIdOk for a correct password
// "Kanäle starten und stoppen": on kIdOk the caller starts and stops the
// channels (CMeasure::StartStop), once the dialog is gone.
int RunStartStopDialog(wxWindow* parent);
int RunMeasChanDialog(wxWindow* parent);   // "Setup der Messkanäle"
int RunUserListDialog(wxWindow* parent);   // "Benutzerliste"
