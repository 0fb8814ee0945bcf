#pragma once
// The dialogs that GTK shows and runs for wx: the print and page setup
// dialogs (and what they open in turn) run in a loop of GTK's own, which
// wx's EndModal does not reach, and are no wx windows.

// Answers every such dialog that is shown with "cancel", as its own
// "Abbrechen" does; each then ends its loop and returns to the code that
// opened it. The count of dialogs answered.
int CancelToolkitDialogs();

// How many such dialogs are shown.
int ShownToolkitDialogs();
