#pragma once
// The program's document. It holds no data (the measurement, the users and the
// settings are global objects) and carries one rule: the close rule.

#include <string>

#include "platform/wintypes.h"

class CQuorin2010Doc {
 public:
  CQuorin2010Doc();

  // A new, untitled document.
  BOOL OnNewDocument();
  // A document named on the command line: nothing is read from it, but it
  // has to be there to be opened. FALSE (with the framework's message) when
  // it cannot be opened.
  BOOL OnOpenDocument(LPCSTR path);

  // Asked before the main window closes: refused while the module measures,
  // otherwise asks the user and reports who ended the program.
  BOOL CanCloseFrame();

  // "Unbenannt" for a new document, else the file's name.
  const std::string& GetTitle() const { return m_strTitle; }

 private:
  std::string m_strTitle;
};
