#pragma once
// The user list dialog: edits a copy of the program's user list in the user
// table; OK puts the copy in place of the list and saves the user list file,
// Cancel drops every change.

#include <memory>
#include <string>

#include "grid/templatedlg.h"
#include "platform/wintypes.h"
#include "settings/user.h"

class CGridUserList;

class CDlgUserList : public CTemplateDialog {
 public:
  explicit CDlgUserList(wxWindow* pParent);
  ~CDlgUserList() override;

  CGridUserList* GetGrid() const { return m_pGrid.get(); }
  const CUserList& GetWorkingList() const { return m_listCopy; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnUpdateGrid(wxCommandEvent& event);
  // The two fields from the working copy.
  void ShowListState();

  std::string m_strActiveUser;
  DWORD m_nUserCount = 0;
  CUserList m_listCopy;
  // The table shows users of the copy: the copy outlives it.
  std::unique_ptr<CGridUserList> m_pGrid;
};
