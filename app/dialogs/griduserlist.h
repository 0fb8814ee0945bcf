#pragma once
// The table of the user list dialog: one row per user of the list it is
// given, the short name, full name, data directory and file-name format as
// columns. Every change goes straight into that list; after every change of
// the user count or of the active user the notify window receives
// WM_UPDATE_GRID (int 1, extra long 1).

#include <wx/event.h>

#include <string>

#include "grid/gridtools.h"
#include "platform/wintypes.h"

class CGridColInfo;
class CMeasChanList;
class CUserItem;
class CUserList;

// Posted by the user table to its window: GetInt() 1 = the user list or the
// active user changed; GetExtraLong() 1.
wxDECLARE_EVENT(WM_UPDATE_GRID, wxCommandEvent);

// Column ids of the user table's column set.
constexpr int USERCOL_SHORT_NAME = 1;
constexpr int USERCOL_FULL_NAME = 2;
constexpr int USERCOL_DATA_DIR = 3;
constexpr int USERCOL_DATA_NAME = 4;

// 1 when the in-cell editor of column id, holding length characters, takes
// key; 0 refuses it. Blanks never; at the field's limit only Backspace and
// Delete, which cannot make the text longer.
int UserEditKeyAllowed(int id, int length, UINT key);
// The user of list other than self whose short name equals name apart from
// case; nullptr when there is none.
const CUserItem* FindOtherShortName(const CUserList& list, const CUserItem* self, LPCSTR name);
// How many channels of list run for the user of that short name.
int CountRunningChannels(const CMeasChanList& list, LPCSTR shortName);

class CGridUserList : public MyGrid {
 public:
  CGridUserList(wxWindow* pNotifyWnd, CGridColInfo* pColInfo, CUserList* pList);
  ~CGridUserList() override;

  int FillGrid() override;
  int SetupColumns() override;
  void BuildContextMenu(int flags) override;

  // Kit notifications (public so that hosts and tests can drive the table).
  int OnCellTypeEvent(int typeId, int col, int row, int msg, int param) override;
  void OnCellDoubleClick(int col, int row, const wxRect& rect, const wxPoint& point, BOOL processed) override;
  void OnGridChar(UINT* ch, BOOL processed) override;
  void OnFetchCell(int col, int row, CUGCell* cell) override;
  int OnEditBegin(int col, int row, wxWindow** editor) override;
  int OnEditKey(int col, int row, wxWindow* editor, UINT* key) override;
  int OnEditEnd(int col, int row, wxWindow* editor, LPCSTR text, BOOL cancelled) override;
  int OnCellToolTip(int col, int row, int section, std::string* text) override;
  using MyGrid::OnPopupCommand;

  // Lets the user choose the data directory of the user in that row.
  void ChooseDataDirectory(int row);

 protected:
  int PrepareCommand(UINT id, int* scope, int* col) override;
  int ApplyToCell(UINT id, int col, int row, CUGCell* cell) override;
  int CommandDone(UINT id) override;

 private:
  int ColumnId(int col) const;
  CUserItem* UserAt(int col, int row) const;
  void NotifyOwner();
  // Tells the user and answers true when the user has running channels.
  bool RefuseForRunningChannels(const CUserItem* user, const char* what);
  void DeleteMarkedUsers();

  CUserList* m_pUserList;
};
