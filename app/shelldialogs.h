#pragma once
// How the frame and the view open their dialogs and choosers. The program
// uses the real ones; tests put answers of their own in.

#include <functional>
#include <string>

class CGridColInfo;
class wxWindow;

struct ShellDialogs {
  // Modal dialogs with their parent: kIdOk or kIdCancel.
  std::function<int(wxWindow* parent)> setMeas;
  std::function<int(wxWindow* parent)> hardware;
  std::function<int(wxWindow* parent)> options;
  std::function<int(wxWindow* parent)> password;  // kIdOk for a correct password
  std::function<int(wxWindow* parent)> startStop;
  std::function<int(wxWindow* parent)> measChan;
  std::function<int(wxWindow* parent)> userList;
  std::function<int(wxWindow* parent)> about;
  // The folder chooser without a parent: 1 with the accepted folder in
  // *chosen, else -1.
  std::function<int(const std::string& caption, const std::string& title, const std::string& startFolder,
                    std::string* chosen)>
      chooseFolder;
  // The file-open chooser: kIdOk with the chosen path in *chosen.
  std::function<int(wxWindow* parent, const std::string& title, const std::string& filter,
                    const std::string& defaultExt, const std::string& initialDir, const std::string& initialFile,
                    std::string* chosen)>
      chooseFile;
  // The column setup of a table's column set: kIdOk when the set was changed.
  std::function<int(CGridColInfo* set, const std::string& tableName)> gridSetup;
};

// The dialogs in use.
ShellDialogs& Dialogs();
// Back to the program's own dialogs.
void ResetShellDialogs();
