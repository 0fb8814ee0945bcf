#pragma once
// The folder chooser: a modal folder tree with an edit field above it, so
// that a folder can be picked or typed. A typed folder that does not exist
// is created level by level after the user agreed; the dialog closes only
// on a folder that exists.

#include <string>

#include "grid/templatedlg.h"
#include "platform/wintypes.h"

class wxGenericDirCtrl;
class wxTextCtrl;
class wxTreeEvent;
class CPathDialog;

// The chooser's window while it runs.
class CPathDialogSub : public CTemplateDialog {
 public:
  CPathDialogSub(CPathDialog* owner, wxWindow* parent);

  wxGenericDirCtrl* GetTree() const { return m_tree; }
  wxTextCtrl* GetEdit() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnEditChange(wxCommandEvent& event);
  void OnSelChanged(wxTreeEvent& event);
  // The selected folder's path into the edit field; OK for a folder path only.
  void ShowSelectedFolder();

  CPathDialog* m_pPathDialog;
  wxGenericDirCtrl* m_tree = nullptr;
};

class CPathDialog {
 public:
  // caption: window title (null: the chooser's own); title: the text above
  // the edit field; initialFolder: selected when the dialog opens (null:
  // the current directory).
  CPathDialog(LPCSTR caption, LPCSTR title, LPCSTR initialFolder, wxWindow* parent = nullptr);
  virtual ~CPathDialog();
  CPathDialog(const CPathDialog&) = delete;
  CPathDialog& operator=(const CPathDialog&) = delete;

  // 1 when a folder was accepted (it exists now), else -1.
  virtual int DoModal();
  // The chosen folder: the text of the edit field.
  std::string GetPath() const { return m_szPath; }

  // The window of the next run, created but not shown; DoModal creates it
  // itself when there is none. Tests drive it without a modal loop.
  CPathDialogSub* CreateSub();

  static int ConfirmFolder(LPCSTR path);
  static int CheckFolder(LPCSTR path, BOOL validateOnly);
  static BOOL IsFolderNameValid(LPCSTR name);
  static int AppendFolder(char* path, LPCSTR folder);

 private:
  friend class CPathDialogSub;

  void DestroySub();

  std::string m_strCaption;
  bool m_bHasCaption;
  std::string m_strTitle;
  std::string m_strInitialFolder;
  bool m_bHasInitialFolder;
  char m_szPath[MAX_PATH];
  wxWindow* m_pOwnerWnd;
  BOOL m_bOK;
  CPathDialogSub* m_sub;
};
