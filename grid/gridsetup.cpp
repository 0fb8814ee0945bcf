/*
 * The column-setup dialog and its table. The dialog copies the caller's column set into a working
 * copy. The table shows one row per record of that copy, with its own columns taken from the meta
 * set. Each cell keeps a pointer to its record, so checkbox clicks, title edits and pastes change
 * the working copy directly, and OnFetchCell redraws text from the records. OnGridSetup lays out
 * the columns once, then UpdateTable and FillGrid attach the rows. OK copies the working set back
 * to the target; Cancel leaves the target untouched.
 */
#include "grid/gridsetup.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "grid/gridtools.h"
#include "grid/wxtext.h"
#include "platform/msgbox.h"
#include "resources/tmpl_gridsetup.h"
#include "tools_source/logfile.h"
#include "tools_source/strtools.h"

// Queued by the "Tabelle Update" menu command, with int 2 and extra long 1.
wxDEFINE_EVENT(EVT_GRIDSETUP_UPDATED, wxCommandEvent);

namespace {

constexpr int kTitleKeep = 20;  // the editor takes no key once it holds this many characters
constexpr int kFontHeight = 14;  // the table font: "Arial" of this character-cell height

}  // namespace

// The meta ids given here are what MetaIdAt returns for a table column, so the fetch, edit,
// checkbox and paste handlers all choose their action by them.
void DefineGridSetupColumns(CGridColInfo& meta) {
  meta.AddColumn(1, META_VISIBLE, "Spalte", 0, TRUE);
  meta.AddColumn(0, META_TITLE, "Label", 120, TRUE);
  meta.AddColumn(0, META_VISIBLE, "Ein", 50, FALSE);
  meta.AddColumn(0, META_WIDTH, "Breite", 80, TRUE);
  meta.AddColumn(0, META_POSITION, "Position", 80, TRUE);
}

// ---------------------------------------------------------------------------
// CGridSetup

CGridSetup::CGridSetup(CDlgGridSetup* pOwner, CGridColInfo* pMetaCols, CGridColInfo* pEditCols)
    : m_pOwner(pOwner), m_pMetaCols(pMetaCols), m_pEditCols(pEditCols) {}

CGridSetup::~CGridSetup() = default;

// Maps a table position to its meta id. The row heading (-1) and a missing meta set give 0, which
// matches no META_ case, so callers do nothing there.
int CGridSetup::MetaIdAt(int col) const {
  if (m_pMetaCols == nullptr || col < 0) return 0;
  return m_pMetaCols->GetIdAtPos(col);
}

// Reads the pointer that FillGrid stored as the cell param. It is null for a cell FillGrid never
// reached.
CGridCol* CGridSetup::RecordAt(int col, int row) {
  CUGCell cell;
  GetDisplayCell(col, row, &cell);
  return reinterpret_cast<CGridCol*>(cell.GetParam());
}

// Layout only. The rows come later from UpdateTable. Without a meta set the table keeps zero
// columns.
void CGridSetup::OnGridSetup() {
  m_font = MakeGridFont("Arial", kFontHeight, 500);
  SetDefaultFont(m_font);
  SetDefaultRowHeight(25);
  SetDefaultColumnWidth(100);

  if (m_pMetaCols == nullptr) {
    SetColumnCount(0, TRUE);
    REPORT(-1, "Spalteninfo nicht gesetzt");
    return;
  }
  const int n = m_pMetaCols->Renumber();
  SetColumnCount(n, TRUE);

  SetCurrentCellMarking(3);
  SetRowHighlight(FALSE, 1);
  SetMultiSelection(1);
  SetHorzScrollMode(1);
  SetHorzScrollBarHeight(wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y));
  SetVertScrollMode(1);
  SetVertScrollBarWidth(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X));

  // Column -1 is the row heading; it is fitted to its own title.
  SetColumnWidth(-1, FitColumnWidth(m_pMetaCols->GetWidth(-1), kFontHeight, {m_pMetaCols->GetTitle(-1)}));
  SetCellText(-1, -1, m_pMetaCols->GetTitle(-1));

  // The title column shows every title of the edited set whole.
  std::vector<std::string> titles;
  for (int r = 1; m_pEditCols != nullptr && r <= m_pEditCols->GetCount(); ++r) {
    titles.emplace_back(m_pEditCols->GetCol(r)->GetTitle());
  }
  for (int i = 0; i < m_pMetaCols->GetCount(); ++i) {
    if (!m_pMetaCols->IsVisible(i)) continue;
    const int pos = m_pMetaCols->GetPos(i);
    // Stops at the first visible meta column whose position lies past the column count, so no
    // later entry is laid out.
    if (pos >= n) break;
    // The heading is added to the list, so it counts toward the fitted width as well.
    std::vector<std::string> shown = m_pMetaCols->GetId(i) == META_TITLE ? titles : std::vector<std::string>();
    shown.emplace_back(m_pMetaCols->GetTitle(i));
    SetColumnWidth(pos, FitColumnWidth(m_pMetaCols->GetWidth(i), kFontHeight, shown));
    SetCellText(pos, -1, m_pMetaCols->GetTitle(i));
    CUGCell cell;
    GetColumnDefault(pos, &cell);
    cell.SetAlignment(UG_ALIGNCENTER | UG_ALIGNVCENTER);
    cell.SetInputMask("");
    cell.SetReadOnly(m_pMetaCols->IsReadOnly(i));
    SetColumnDefault(pos, &cell);
  }

  // An index of 0 or less counts as not found. The checkbox type is what makes a click arrive in
  // OnCellTypeEvent as UGCT_CHECKBOXSET.
  const int visibleIndex = m_pMetaCols->FindById(META_VISIBLE);
  if (visibleIndex > 0) {
    const CGridCol* rec = m_pMetaCols->GetCol(visibleIndex);
    CUGCell cell;
    GetColumnDefault(rec->GetPos(), &cell);
    cell.SetCellType(UGCT_CHECKBOX);
    cell.SetCellTypeStyle(UGCT_CHECKBOX3DRECESS | UGCT_CHECKBOXCHECKMARK);
    cell.SetReadOnly(rec->IsReadOnly());
    SetColumnDefault(rec->GetPos(), &cell);
  }

  ArrangeParts();
  m_pMenu = GetContextMenu();
  BuildContextMenu();
  ClearSelection();
  SetCellToolTips(TRUE);
}

// The context menu is switched off again whenever no rows are shown: no edited set, an empty set,
// or a failed FillGrid. Copy and paste then cannot run on an empty table.
void CGridSetup::UpdateTable() {
  EnableContextMenu(TRUE);
  if (m_pEditCols == nullptr || m_pEditCols->GetCount() == 0 || FillGrid() < 0) {
    SetRowCount(0, TRUE);
    EnableContextMenu(FALSE);
  }
  RepaintAll();
  ClearSelection();
}

// Needs m_pEditCols to be set; UpdateTable checks this first. Records are numbered from 1. With 5
// records, rows 0 to 4 get headings "1" to "5", and row r holds record r + 1.
int CGridSetup::FillGrid() {
  const int n = m_pEditCols->GetCount();
  if (n < 0) return REPORT(-3, "");
  SetRowCount(n, TRUE);
  const int rows = GetRowCount();
  if (rows < 1) return 0;
  const int cols = GetColumnCount();
  if (cols < 1) return REPORT(-4, "");

  // Row 0 carries each column's read-only flag for the rows below.
  for (int i = 0; i < m_pMetaCols->GetCount(); ++i) {
    if (!m_pMetaCols->IsVisible(i)) continue;
    const int pos = m_pMetaCols->GetPos(i);
    // A position outside the table ends the pass, as in OnGridSetup.
    if (pos < 0 || pos >= cols) break;
    CUGCell cell;
    GetStoredCell(pos, 0, &cell);
    cell.SetReadOnly(m_pMetaCols->IsReadOnly(i));
    SetStoredCell(pos, 0, &cell);
  }

  // Every cell of a row gets the same record pointer and takes its read-only flag from the row-0
  // cell of its column.
  for (int r = 0; r < rows; ++r) {
    SetCellText(-1, r, IntText(r + 1).c_str());
    CGridCol* rec = m_pEditCols->GetCol(r + 1);
    if (rec == nullptr) return REPORT(-5, "");
    for (int c = 0; c < cols; ++c) {
      CUGCell first;
      GetStoredCell(c, 0, &first);
      CUGCell cell;
      GetStoredCell(c, r, &cell);
      cell.SetParam(reinterpret_cast<std::intptr_t>(rec));
      cell.SetReadOnly(first.IsReadOnly());
      SetStoredCell(c, r, &cell);
    }
  }
  return 0;
}

// Text is rebuilt from the record on every fetch. Any change to a record, including a reset, shows
// after a repaint without writing cell text. The checkbox reads "1" or "0".
void CGridSetup::OnFetchCell(int col, int row, CUGCell* cell) {
  if (col < 0 || row < 0 || m_pMetaCols == nullptr || cell == nullptr) return;
  const auto* rec = reinterpret_cast<const CGridCol*>(cell->GetParam());
  if (rec == nullptr) return;
  switch (MetaIdAt(col)) {
    case META_VISIBLE: cell->SetText(rec->IsVisible() ? "1" : "0"); break;
    case META_TITLE: cell->SetText(rec->GetTitle()); break;
    case META_WIDTH: cell->SetText(IntText(rec->GetWidth()).c_str()); break;
    case META_POSITION: cell->SetText(IntText(rec->GetPos()).c_str()); break;
    default: break;
  }
}

// Reacts only to a checkbox set in the visibility column. A fixed record is refused, and the
// repaint redraws its unchanged state. The method returns 1 only when the record changed.
int CGridSetup::OnCellTypeEvent(int, int col, int row, int msg, int param) {
  if (m_pMetaCols == nullptr || col < 0 || row < 0) return 0;
  CGridCol* rec = RecordAt(col, row);
  if (rec == nullptr) return 0;
  if (msg != UGCT_CHECKBOXSET || MetaIdAt(col) != META_VISIBLE) return 0;
  if (rec->IsFixed()) {
    AfxMessageBox("Disable für Spalte gesperrt!", MB_OK);
    RepaintCell(col, row);
    return 0;
  }
  rec->SetVisible(param != 0);
  RepaintCell(col, row);
  return 1;
}

int CGridSetup::OnCellToolTip(int col, int, int, std::string* text) {
  if (m_pMetaCols == nullptr || text == nullptr) return 0;
  *text = MetaIdAt(col) == META_VISIBLE ? "Spalte Ein/Aus" : "Rechte Maustaste öffnet Menü";
  return 1;
}

// Nothing is edited in an empty table.
void CGridSetup::OnCellDoubleClick(int, int, const wxRect&, const wxPoint&, BOOL) {
  if (GetRowCount() > 0) BeginCellEdit();
}

void CGridSetup::OnGridChar(UINT* ch, BOOL processed) {
  if (!processed && ch != nullptr) BeginCellEditWithKey(*ch);
}

// Keeps the editor's starting text when it is a wxTextCtrl, else empty. Returns 1 in either case.
int CGridSetup::OnEditBegin(int, int, wxWindow** editor) {
  m_strEditText.clear();
  if (editor != nullptr) {
    if (auto* edit = dynamic_cast<wxTextCtrl*>(*editor)) {
      m_strEditText = FromWx(edit->GetValue());
    }
  }
  return 1;
}

// Returning 0 refuses the key. Columns other than the title accept every key.
int CGridSetup::OnEditKey(int col, int, wxWindow* editor, UINT*) {
  if (MetaIdAt(col) != META_TITLE) return 1;
  // Room for a title is 19 characters; the field refuses further typing.
  const auto* edit = dynamic_cast<wxTextCtrl*>(editor);
  return edit != nullptr && edit->GetValue().length() >= static_cast<size_t>(kTitleKeep) ? 0 : 1;
}

// Only titles are taken from the editor. Width and position change only through paste. A cancelled
// edit returns 1 and leaves the record as it was. A null text gives an empty title, and a
// 25-character text keeps its first 19.
int CGridSetup::OnEditEnd(int col, int row, wxWindow*, LPCSTR text, BOOL cancelled) {
  if (m_pMetaCols == nullptr) return 0;
  if (cancelled) return 1;
  if (MetaIdAt(col) != META_TITLE) return 0;
  CGridCol* rec = RecordAt(col, row);
  if (rec == nullptr) return 0;
  // An edited title keeps 19 characters, as the field lets it have.
  rec->SetTitle(std::string(text != nullptr ? text : "").substr(0, kTitleKeep - 1).c_str());
  return 1;
}

void CGridSetup::BuildContextMenu() {
  ClearContextMenu();
  if (m_pMenu == nullptr) return;
  m_pMenu->AppendMenu(MF_STRING, ID_GRID_COPY, "Inhalt der Zelle Kopieren");
  m_pMenu->AppendMenu(MF_STRING, ID_GRID_PASTE, "Kopierten Wert einfügen");
  m_pMenu->AppendMenu(MF_SEPARATOR);
  m_pMenu->AppendMenu(MF_STRING, ID_GRID_FILL_COLUMN, "Aktuelle Zelle auf alle Zellen dieser Spalte kopieren");
  m_pMenu->AppendMenu(MF_STRING, ID_GRID_NUMBER, "Markierte zellen Numerieren ab 1");
  m_pMenu->AppendMenu(MF_SEPARATOR);
  m_pMenu->AppendMenu(MF_STRING, ID_GRID_UPDATE, "Tabelle Update");
}

// Stores the column along with the text, so a later paste only reaches cells of that same column.
bool CGridSetup::CopyCurrentCell() {
  const int cc = GetCurrentColumn();
  const int cr = GetCurrentRow();
  if (cc < 0 || cc >= GetColumnCount() || cr < 0 || cr >= GetRowCount()) return false;
  m_strCopy = GetCellText(cc, cr);
  m_nCopyCol = cc;
  m_nCopyRow = cr;
  return true;
}

// wxQueueEvent takes ownership of the heap event. A failed copy returns at once without a repaint.
// Fill-column copies the current cell and then pastes it into every row of its column.
void CGridSetup::OnPopupCommand(int, int, int, UINT id) {
  switch (id) {
    case ID_GRID_UPDATE:
      UpdateTable();
      if (m_pOwner != nullptr) {
        auto* event = new wxCommandEvent(EVT_GRIDSETUP_UPDATED);
        event->SetInt(2);
        event->SetExtraLong(1);
        wxQueueEvent(m_pOwner, event);
      }
      break;
    case ID_GRID_COPY:
      if (!CopyCurrentCell()) return;
      break;
    case ID_GRID_FILL_COLUMN:
      if (!CopyCurrentCell()) return;
      ApplyToCells(ID_GRID_PASTE, TRUE);
      break;
    case ID_GRID_PASTE:
      ApplyToCells(ID_GRID_PASTE, FALSE);
      break;
    default:
      break;
  }
  RepaintAll();
}

// Only paste acts; any other id returns 0. Cells outside the copied column, read-only cells and
// cells without a record are skipped. With nothing copied, m_nCopyCol is -1 and no cell matches.
// For example, "120" copied from the width column and pasted sets width 120 on each selected row.
int CGridSetup::ApplyToCells(UINT id, BOOL allRows, int) {
  const int rows = GetRowCount();
  const int cols = GetColumnCount();
  if (rows < 1 || cols < 1) return REPORT(-1, "");
  if (id != ID_GRID_PASTE) return 0;

  bool changed = false;
  for (int r = 0; r < rows; ++r) {
    bool rowChanged = false;
    for (int c = 0; c < cols; ++c) {
      if (!allRows && !IsCellSelected(c, r)) continue;
      if (c != m_nCopyCol) continue;
      CUGCell cell;
      GetDisplayCell(c, r, &cell);
      auto* rec = reinterpret_cast<CGridCol*>(cell.GetParam());
      if (cell.IsReadOnly() || rec == nullptr) continue;
      switch (MetaIdAt(c)) {
        // Numbers come from LeadingInt of the copied text, so "80px" gives 80.
        case META_VISIBLE: rec->SetVisible(LeadingInt(m_strCopy.c_str()) != 0); break;  // a fixed record stays shown
        case META_TITLE: rec->SetTitle(m_strCopy.c_str()); break;
        case META_WIDTH: rec->SetWidth(LeadingInt(m_strCopy.c_str())); break;
        case META_POSITION: rec->SetPos(LeadingInt(m_strCopy.c_str())); break;
        default: continue;
      }
      rowChanged = true;
    }
    changed = changed || rowChanged;
  }
  // One repaint for the whole pass, and only when some record changed.
  if (changed) RepaintAll();
  return 0;
}

// ---------------------------------------------------------------------------
// CDlgGridSetup

CDlgGridSetup::CDlgGridSetup(wxWindow* pParent) : CTemplateDialog(pParent, kTmplGridSetup) {
  // The default button resets the working copy through OnDefault.
  Bind(wxEVT_BUTTON, &CDlgGridSetup::OnDefault, this, IDC_DEFAULT);
}

CDlgGridSetup::~CDlgGridSetup() = default;

void CDlgGridSetup::SetTarget(CGridColInfo* pColInfo, LPCSTR pszName) {
  m_pTarget = pColInfo;
  m_strName = pszName != nullptr ? pszName : "Unbekannt";
}

int CDlgGridSetup::DoModal(CGridColInfo* pColInfo, LPCSTR pszName) {
  SetTarget(pColInfo, pszName);
  return CTemplateDialog::DoModal();
}

// The working copy is taken from the target on each initialization. The grid is created once; if
// attaching fails, m_pGrid stays null and the next initialization tries again. The grid keeps
// pointers to m_metaCols and m_workCols, both members, so they outlive it.
bool CDlgGridSetup::OnInitDialog() {
  SetItemText(IDC_SETUP_NAME, m_strName);
  if (m_pTarget != nullptr) m_workCols = *m_pTarget;
  if (m_pGrid) return true;

  DefineGridSetupColumns(m_metaCols);
  auto grid = std::make_unique<CGridSetup>(this, &m_metaCols, &m_workCols);
  if (!grid->AttachToControl(this, IDC_SETUP_GRID)) return true;
  grid->UpdateTable();
  m_pGrid = std::move(grid);
  return true;
}

// Only OK writes back; the target changes nowhere else.
void CDlgGridSetup::OnOK() {
  if (m_pTarget != nullptr) *m_pTarget = m_workCols;
  EndDialog(kIdOk);
}

// Resets the working copy only. The caller's set changes only on OK, and the table reloads so its
// rows match the reset records.
void CDlgGridSetup::OnDefault(wxCommandEvent&) {
  m_workCols.ResetToDefaults();
  if (m_pGrid) m_pGrid->UpdateTable();
}
