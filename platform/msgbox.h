#pragma once
// The one seam through which non-window code shows message boxes.
// The program installs a window implementation; tests install scripted answers.

#include <functional>
#include <string>

#include "platform/wintypes.h"

constexpr UINT MB_OK = 0x00;
constexpr UINT MB_OKCANCEL = 0x01;
constexpr UINT MB_ABORTRETRYIGNORE = 0x02;
constexpr UINT MB_YESNOCANCEL = 0x03;
constexpr UINT MB_YESNO = 0x04;
constexpr UINT MB_RETRYCANCEL = 0x05;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_TYPEMASK = 0x0F;
constexpr UINT MB_ICONMASK = 0xF0;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

namespace platform {

// text and caption are Windows-1252; returns the button pressed (IDOK, IDYES, ...).
using MessageBoxHandler = std::function<int(const std::string& text, const std::string& caption, UINT type)>;

// Installs a handler and returns the previous one. An empty handler restores
// the default, which writes the text to stderr and answers the first button.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Caption used by AfxMessageBox (the application's name).
void SetMessageBoxCaption(const std::string& caption);

// The first button of the box type: IDOK, IDYES, IDABORT or IDRETRY.
int DefaultMessageBoxAnswer(UINT type);

// The answer of a box closed without a choice: IDCANCEL where the box has
// Cancel, else IDNO, else IDOK; IDABORT for Abort, Retry, Ignore.
int CancellingMessageBoxAnswer(UINT type);

}  // namespace platform

int MessageBoxA(LPCSTR text, LPCSTR caption, UINT type);

// The framework's message box: caption is the application's name.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK);
