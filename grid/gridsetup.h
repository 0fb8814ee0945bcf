#pragma once
// The column-setup dialog: which columns of a table are shown, and the way
// back to their defined widths and visibility. It edits a working copy of
// the table's column set, shown one record per row in a table of its own;
// OK hands the copy to the caller's set, Cancel drops it.

#include <wx/font.h>

#include <memory>
#include <string>

#include "grid/templatedlg.h"
#include "grid/ugctrl.h"
#include "settings/gridtools.h"

class CDlgGridSetup;

// Meta ids: the columns of the setup table.
constexpr int META_VISIBLE = 1;   // "Ein"
constexpr int META_TITLE = 2;     // "Label"
constexpr int META_WIDTH = 3;     // "Breite"
constexpr int META_POSITION = 4;  // "Position"

// The setup table's own columns, as the dialog shows them.
void DefineGridSetupColumns(CGridColInfo& meta);

// The table: one row per record of the edited set, its columns from the meta set.
class CGridSetup : public CUGCtrl {
 public:
  CGridSetup(CDlgGridSetup* pOwner, CGridColInfo* pMetaCols, CGridColInfo* pEditCols);
  ~CGridSetup() override;

  void UpdateTable();
  int FillGrid();
  void BuildContextMenu();
  // Pastes the copied text into the copied column of every row (allRows) or
  // of the selected cells. 0, or -1 on a table without rows or columns.
  int ApplyToCells(UINT id, BOOL allRows, int unused = 0);

 protected:
  int OnCellTypeEvent(int typeId, int col, int row, int msg, int param) override;
  void OnGridSetup() override;
  void OnCellDoubleClick(int col, int row, const wxRect& rect, const wxPoint& point, BOOL processed) override;
  void OnGridChar(UINT* ch, BOOL processed) override;
  void OnFetchCell(int col, int row, CUGCell* cell) override;
  int OnEditBegin(int col, int row, wxWindow** editor) override;
  int OnEditKey(int col, int row, wxWindow* editor, UINT* key) override;
  int OnEditEnd(int col, int row, wxWindow* editor, LPCSTR text, BOOL cancelled) override;
  void OnPopupCommand(int col, int row, int section, UINT id) override;
  int OnCellToolTip(int col, int row, int section, std::string* text) override;

 private:
  // The current cell's shown text into the copy; false when it lies outside.
  bool CopyCurrentCell();
  // The record kept in the displayed cell, or nullptr.
  CGridCol* RecordAt(int col, int row);
  int MetaIdAt(int col) const;

  wxFont m_font;
  std::string m_strEditText;
  CDlgGridSetup* m_pOwner;
  CUGMenu* m_pMenu = nullptr;
  CGridColInfo* m_pMetaCols;
  CGridColInfo* m_pEditCols;
  std::string m_strCopy;
  int m_nCopyCol = -1;
  int m_nCopyRow = -1;
};

class CDlgGridSetup : public CTemplateDialog {
 public:
  explicit CDlgGridSetup(wxWindow* pParent);
  ~CDlgGridSetup() override;

  using CTemplateDialog::DoModal;
  // Edits pColInfo, which must be a set; pszName is shown ("Unbekannt" for
  // none). kIdOk or kIdCancel.
  virtual int DoModal(CGridColInfo* pColInfo, LPCSTR pszName);
  // What DoModal keeps before it runs; tests that show the dialog without
  // a modal loop call it first.
  void SetTarget(CGridColInfo* pColInfo, LPCSTR pszName);

  CGridSetup* GetGrid() const { return m_pGrid.get(); }
  const CGridColInfo& GetWorkCols() const { return m_workCols; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnDefault(wxCommandEvent& event);

  std::string m_strName;
  CGridColInfo m_metaCols;
  CGridColInfo m_workCols;
  CGridColInfo* m_pTarget = nullptr;
  // The table shows the two sets: they outlive it.
  std::unique_ptr<CGridSetup> m_pGrid;
};

// Posted by a table to its owner window after it was reloaded; the int
// tells what changed (2: the column-setup table).
wxDECLARE_EVENT(EVT_GRIDSETUP_UPDATED, wxCommandEvent);
