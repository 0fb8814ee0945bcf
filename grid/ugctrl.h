#pragma once
// The grid kit: a table control on wxGrid that the program's tables derive
// from. It keeps its own cell store and column defaults; wx asks for every
// cell at draw time through a virtual table, and the cell passes through
// OnFetchCell, so the derived table decides what is shown without copying
// anything into wx. User actions reach the derived table as the virtual
// notifications below (check boxes, in-cell editing, context menu, tool
// tips, double clicks, typed characters, resized columns).
//
// Positions: columns 0 .. GetColumnCount()-1 and rows 0 .. GetRowCount()-1
// are data cells; column -1 is the row-heading column and row -1 the column
// headings; (-1, -1) is the corner.

#include <wx/font.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "grid/ugcell.h"
#include "platform/wintypes.h"

class wxClipboardTextEvent;
class wxFocusEvent;
class wxGrid;
class wxGridEvent;
class wxGridSizeEvent;
class wxGridTableBase;
class wxKeyEvent;
class wxMouseCaptureLostEvent;
class wxMouseEvent;
class wxScrollWinEvent;
class wxTextCtrl;
class wxWindow;
class wxPoint;
class wxRect;

// Where a right click or a resting mouse was (the section argument of the
// notifications).
constexpr int UG_SECTION_GRID = 1;
constexpr int UG_SECTION_TOP_HEADING = 2;
constexpr int UG_SECTION_SIDE_HEADING = 3;
constexpr int UG_SECTION_CORNER = 4;

// A font as the tables describe it: face, height of the character cell in
// pixels, weight (400 normal, 700 bold); the closest font the desktop has.
wxFont MakeGridFont(const char* face, int height, int weight);

// Where a tool tip of size tip goes for a table at tableRect (screen
// coordinates) with the pointer at pointerX: below the table, or above it
// where the display has no room below, never over its cells.
wxPoint ToolTipPlace(const wxRect& tableRect, const wxSize& tip, int pointerX, const wxRect& display);

// Menu item flags as the tables pass them.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;

// The context menu of one grid: items with id and text, and separators.
class CUGMenu {
 public:
  struct Item {
    bool separator = false;
    UINT id = 0;
    std::string text;  // Windows-1252
  };

  // flags MF_STRING with an id and a text, or MF_SEPARATOR. TRUE.
  BOOL AppendMenu(UINT flags, UINT id = 0, LPCSTR text = nullptr);
  void Clear() { m_items.clear(); }
  int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
  const std::vector<Item>& Items() const { return m_items; }

 private:
  std::vector<Item> m_items;
};

class CUGCtrl {
 public:
  CUGCtrl();
  virtual ~CUGCtrl();
  CUGCtrl(const CUGCtrl&) = delete;
  CUGCtrl& operator=(const CUGCtrl&) = delete;

  // Takes over the child control nId of pParent (a placeholder of a
  // template) at its place and size: the placeholder is hidden and gets a
  // fresh id, the grid window is created there under nId (so that finding
  // nId finds the grid), the parent's font becomes the default font, and
  // OnGridSetup is called. FALSE when there is no such control.
  BOOL AttachToControl(wxWindow* pParent, UINT nId);
  // The same at an explicit place (for windows without a template).
  BOOL CreateGrid(wxWindow* pParent, const wxRect& rect);
  // The wx window of the grid; nullptr before attaching.
  wxGrid* GetGridWindow() const;

  // Look and behaviour.
  void SetPaintEnabled(BOOL enabled);
  void SetDefaultFont(const wxFont& font);
  void SetCellEditor(wxWindow* editor);  // the kit's own editor is used; kept for the callers
  int SetDefaultRowHeight(int height);     // 1 .. 1024
  int SetDefaultColumnWidth(int width);    // >= 0
  int SetCurrentCellMarking(int mode);     // 0 .. 3
  int SetRowHighlight(BOOL on, int mode);
  int SetMultiSelection(int mode);         // 1: blocks of cells
  int SetHorzScrollMode(int mode);
  int SetVertScrollMode(int mode);
  int SetHorzScrollBarHeight(int height);  // 0 .. 1024
  int SetVertScrollBarWidth(int width);    // 0 .. 1024
  int SetRowHeadingWidth(int width);       // 0 .. 1024
  int GetRowHeadingWidth() const;

  // Size of the table.
  int SetColumnCount(int count, BOOL redraw = TRUE);
  int GetColumnCount() const;
  int SetRowCount(int count, BOOL redraw = TRUE);
  int GetRowCount() const;
  int SetColumnWidth(int col, int width);  // col -1: the row-heading column
  int GetColumnWidth(int col) const;

  // The current cell: the one last clicked or reached with the keys.
  int GetCurrentColumn() const;
  int GetCurrentRow() const;
  int GotoCell(int col, int row);

  // Cells.
  int SetCellText(int col, int row, LPCSTR text);
  // The text as shown (that of GetDisplayCell); valid until the next call.
  LPCSTR GetCellText(int col, int row);
  int SetColumnDefault(int col, const CUGCell* cell);
  int GetColumnDefault(int col, CUGCell* cell) const;
  int GetStoredCell(int col, int row, CUGCell* cell) const;
  int SetStoredCell(int col, int row, const CUGCell* cell);
  // Column default, overlaid by the stored cell, then OnFetchCell.
  int GetDisplayCell(int col, int row, CUGCell* cell);

  void ArrangeParts();

  // Selection.
  void ClearSelection();
  int SelectCell(int col, int row);
  // Adds the block from (col1,row1) to (col2,row2) to the selection.
  int SelectRange(int col1, int row1, int col2, int row2);
  BOOL IsCellSelected(int col, int row, int block = 0) const;

  void SetCellToolTips(BOOL on);
  // The tool tip shown now ("" for none) and its window (nullptr for none).
  std::string GetToolTipText() const;
  wxWindow* GetToolTipWindow() const;
  // Shows at once the tip that the pointer resting where it is brings after
  // a moment.
  void ShowRestingToolTip();

  // The width for a column whose width was made for the original font (an
  // "Arial" of designHeight, as MakeGridFont makes it; 0: none): scaled by
  // how much wider the letters of the font in use are, and at least as wide
  // as each text needs in that font. width itself without a window.
  int FitColumnWidth(int width, int designHeight, const std::vector<std::string>& texts) const;

  // Context menu: filled by the table, shown on a right click while enabled.
  CUGMenu* GetContextMenu() { return &m_menu; }
  void ClearContextMenu() { m_menu.Clear(); }
  void EnableContextMenu(BOOL enable) { m_menuEnabled = enable != FALSE; }
  BOOL IsContextMenuEnabled() const { return m_menuEnabled ? TRUE : FALSE; }
  // Opens the context menu as a right click at (col, row) does; the chosen
  // item reaches OnPopupCommand. Returns the chosen id, 0 when none.
  UINT ShowContextMenu(int col, int row, const wxPoint& where);
  // How the menu is put before the user: returns the chosen item id or 0.
  // Tests replace it to choose an item; the default pops up a wx menu whose
  // choice is handled here and never reaches a stock command handler.
  using MenuPresenter = std::function<UINT(const CUGMenu& menu, const wxPoint& where)>;
  void SetMenuPresenter(MenuPresenter presenter) { m_presenter = std::move(presenter); }

  // Repaint: cells are fetched again through OnFetchCell.
  void RepaintAll();
  void RepaintCell(int col, int row);
  void RepaintRow(int row);
  void RepaintColumn(int col);

  // In-cell editing of the current cell; nothing on a read-only cell or a
  // check box, and OnEditBegin may refuse. key: the first input (0 = none).
  int BeginCellEdit();
  int BeginCellEditWithKey(UINT key);
  BOOL IsEditing() const;
  // The editor's window while editing, else nullptr.
  wxWindow* GetEditWindow() const;
  // Ends editing as Enter (cancel FALSE) or Escape (cancel TRUE) does; the
  // editor stays open when OnEditEnd answers 0. TRUE when it closed.
  BOOL EndCellEdit(BOOL cancel);

  // A click in the check box of a cell, or Space on it: toggles when the
  // cell is a check box and not read-only, then notifies OnCellTypeEvent.
  BOOL ToggleCheckBox(int col, int row);
  // Where the box of a check-box cell is drawn, in the cell window's client
  // coordinates; empty for any other cell.
  wxRect GetCheckBoxRect(int col, int row);

 protected:
  // Notifications for the derived table.
  virtual void OnGridSetup() {}
  virtual int OnCellTypeEvent(int typeId, int col, int row, int msg, int param);
  virtual void OnColumnResized(int col, int* width);
  virtual int OnRowHeadingResized(int* width);
  virtual void OnCellDoubleClick(int col, int row, const wxRect& rect, const wxPoint& point, BOOL processed);
  virtual void OnGridChar(UINT* ch, BOOL processed);
  virtual void OnFetchCell(int col, int row, CUGCell* cell);
  virtual int OnEditBegin(int col, int row, wxWindow** editor);
  virtual int OnEditKey(int col, int row, wxWindow* editor, UINT* key);
  virtual int OnEditEnd(int col, int row, wxWindow* editor, LPCSTR text, BOOL cancelled);
  virtual void OnPopupCommand(int col, int row, int section, UINT id);
  virtual int OnCellToolTip(int col, int row, int section, std::string* text);

 private:
  class CellRenderer;  // text with alignment and colours, and check boxes

  // The control itself (ugctrl.cpp).
  void Create(wxWindow* parent, wxWindowID id, const wxRect& rect, const wxFont& font);
  bool IsValidCell(int col, int row) const;  // a data cell, a heading or the corner
  bool IsDataCell(int col, int row) const;
  int SectionOf(int col, int row) const;
  // A cell's rectangle where it shows now, in the cell window's client
  // coordinates.
  wxRect ShownCellRect(int col, int row) const;
  // A position in the grid's client area, as grid events carry them, in the
  // cell window's client coordinates.
  wxPoint ToCellWindow(const wxPoint& gridPos) const;

  // Which wx event reaches which handler (ugevents.cpp).
  void BindEvents();

  // The table's size and cells as wx reads them (ugtable.cpp).
  void AttachTable(wxGrid* grid);
  void ApplyColumnWidths();

  // Drawing the cells (ugrender.cpp).
  void InstallRenderer(wxGrid* grid);

  // Check boxes (ugcheckbox.cpp).
  // The box of a check-box cell inside its cell rectangle.
  wxRect CheckBoxRect(const wxRect& cellRect, const CUGCell& cell) const;
  // The box of (col, row) in the cells' unscrolled coordinates; empty for
  // any other cell.
  wxRect CheckBoxOf(int col, int row);
  bool HitsCheckBox(int col, int row, const wxPoint& gridPos);

  // Clicks and keys on the cells (uginput.cpp).
  void OnCellLeftClick(wxGridEvent& event);
  void OnCellLeftDClick(wxGridEvent& event);
  void OnSelectCell(wxGridEvent& event);
  void OnGridKeyDown(wxKeyEvent& event);
  void OnGridCharEvent(wxKeyEvent& event);
  void OnGridTabbing(wxGridEvent& event);

  // The context menu (ugmenu.cpp).
  void OnRightClick(wxGridEvent& event);
  void OnGridRightDown(wxMouseEvent& event);

  // Dragging heading borders (ugheading.cpp).
  void OnColSize(wxGridSizeEvent& event);
  void OnRowLabelMouse(wxMouseEvent& event);
  void OnHeadingCaptureLost(wxMouseCaptureLostEvent& event);

  // Tool tips (ugtooltip.cpp).
  void OnGridMotion(wxMouseEvent& event);
  void OnColLabelMotion(wxMouseEvent& event);
  void OnPointerLeaves(wxMouseEvent& event);
  void OnPointerPress(wxMouseEvent& event);
  void OnTipTimer(wxTimerEvent& event);
  // The pointer is at pos of a row heading or the corner (win).
  void TrackRowLabelTip(wxWindow* win, const wxPoint& pos);
  // The pointer is at pos of win, over (col, row); inside: over a cell or
  // heading.
  void TrackToolTip(wxWindow* win, const wxPoint& pos, int col, int row, bool inside);
  // Hides the tip; suppress: none comes back before the pointer reaches
  // another cell (after a click or a key).
  void HideToolTip(bool suppress);
  void ShowPendingToolTip();

  // In-cell editing (ugedit.cpp).
  void CreateEditor(wxGrid* grid);
  void PlaceEditor();
  void AbandonEdit();
  bool DeliverEditKey(UINT* key);
  void OnEditorKeyDown(wxKeyEvent& event);
  void OnEditorCharHook(wxKeyEvent& event);
  void OnEditorChar(wxKeyEvent& event);
  void OnEditorPaste(wxClipboardTextEvent& event);
  void OnEditorKillFocus(wxFocusEvent& event);
  void OnCellsScrolled(wxScrollWinEvent& event);
  void OnCellsWheel(wxMouseEvent& event);

  wxWeakRef<wxGrid> m_grid;
  wxGridTableBase* m_table = nullptr;  // owned by the grid window
  int m_cols = 0;
  int m_rows = 0;
  std::map<int, CUGCell> m_colDefaults;           // by column (-1 the row headings)
  std::map<std::pair<int, int>, CUGCell> m_cells;  // by (col, row)
  std::map<int, int> m_colWidths;                 // widths set for single columns
  int m_defColWidth = 75;
  int m_rowHeight = 20;
  int m_rowHeadingWidth = 50;
  wxFont m_font;
  double m_letterWidth = 0;  // of the letters of m_font, measured once the grid has a window
  bool m_paintEnabled = true;
  int m_marking = 0;
  int m_multiSelect = 1;
  std::string m_lastText;
  CUGMenu m_menu;
  bool m_menuEnabled = true;
  bool m_toolTips = false;
  std::pair<int, int> m_tipCell{-2, -2};
  wxWindow* m_tipOver = nullptr;  // the part of the grid the pointer is over; only compared
  std::string m_tipText;           // the tip that the resting pointer brings
  bool m_tipSuppressed = false;
  wxPoint m_tipPointer;            // screen position of the pointer
  wxWeakRef<wxWindow> m_tip;  // a TipWindow
  wxTimer m_tipTimer;
  int m_checkBoxSize = 13;
  MenuPresenter m_presenter;

  // Without a window the kit keeps the current cell and the selection itself.
  int m_curCol = 0;
  int m_curRow = 0;
  struct Block {
    int col1, row1, col2, row2;
  };
  std::vector<Block> m_blocks;

  // In-cell editing.
  wxWeakRef<wxTextCtrl> m_editor;
  bool m_editing = false;
  bool m_ending = false;
  int m_editCol = -1;
  int m_editRow = -1;

  // Dragging the right border of the row headings.
  bool m_headingDrag = false;
};
