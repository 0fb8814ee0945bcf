/*
 * Lists users as grid rows and edits their short name, full name, data folder and data-file name.
 * FillGrid stores each row's CUserItem pointer in every cell of that row, and OnFetchCell reads
 * the texts from that user when a cell is drawn. Typed edits are checked for length, spaces, empty
 * text, a duplicate short name and running channels before they change the user. The folder and
 * the file name can also be picked in a dialog. Context-menu commands go through PrepareCommand,
 * then ApplyToCell for each cell, then CommandDone. Changes the owner must see are announced by a
 * queued WM_UPDATE_GRID event.
 */
#include "app/dialogs/griduserlist.h"

#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <cstdio>
#include <cstring>

#include "app/dialogs/dlgfilestring.h"
#include "app/dialogs/pathdialog.h"
#include "measure/qorn_meas.h"
#include "platform/cp1252.h"
#include "platform/msgbox.h"
#include "settings/gridtools.h"
#include "settings/proginifile.h"
#include "settings/user.h"
#include "tools_source/filetools.h"
#include "tools_source/logfile.h"
#include "tools_source/strtools.h"

// The event type that NotifyOwner queues to the owner window.
wxDEFINE_EVENT(WM_UPDATE_GRID, wxCommandEvent);

namespace {

constexpr WORD kAlignLeftMiddle = UG_ALIGNLEFT | UG_ALIGNVCENTER;

// Each message is a format with one %s, filled in with a short name, a field title or a list of
// names.
constexpr const char* kMsgDuplicate =
    "Der Kurz-Name \"%s\" ist bereits an einen anderen Benutzer vergeben.\n"
    "Bitte einen anderen Namen eingeben.";
constexpr const char* kMsgRenameRunning =
    "Der Kurz-Name von Benutzer \"%s\" kann nicht geändert werden, solange Messkanäle dieses Benutzers "
    "laufen.\nBitte zuerst die Kanäle stoppen.";
constexpr const char* kMsgEmpty =
    "Das Feld \"%s\" darf nicht leer sein.\n"
    "Bitte einen Text eingeben oder mit Esc den bisherigen behalten.";
constexpr const char* kMsgDeleteRunning =
    "Benutzer mit laufenden Messkanälen können nicht gelöscht werden: %s\n"
    "Bitte zuerst die Kanäle stoppen. Es wurde kein Benutzer gelöscht.";

// Longest text of the editable fields, by column id; 0 for the others.
int FieldLimit(int id) {
  // The data folder has no limit here, so it is never typed in and only changes through the folder
  // dialog or a paste.
  switch (id) {
    case USERCOL_SHORT_NAME: return CUserItem::kShortNameSize - 1;
    case USERCOL_FULL_NAME: return CUserItem::kFullNameSize - 1;
    case USERCOL_DATA_NAME: return CUserItem::kDataNameSize - 1;
    default: return 0;
  }
}

bool IsTypedIn(int id) { return FieldLimit(id) > 0; }

}  // namespace

int UserEditKeyAllowed(int id, int length, UINT key) {
  const int limit = FieldLimit(id);
  // Non-typed columns and the space key are refused in every field; other keys are accepted only
  // while EditKeyKeepsLimit says the text stays within the field's limit.
  if (limit == 0 || key == ' ') return 0;
  return EditKeyKeepsLimit(length, limit, key) ? 1 : 0;
}

const CUserItem* FindOtherShortName(const CUserList& list, const CUserItem* self, LPCSTR name) {
  if (name == nullptr) return nullptr;
  // Positions are 1-based. The comparison ignores case, and the user being edited is skipped, so
  // renaming "abc" to "ABC" finds no conflict.
  for (int p = 1; p <= list.GetCount(); ++p) {
    const CUserItem* user = list.GetUser(p);
    if (user != self && EqualNoCaseCp1252(user->GetShortName(), name)) return user;
  }
  return nullptr;
}

// A null or empty name matches nothing and gives 0.
int CountRunningChannels(const CMeasChanList& list, LPCSTR shortName) {
  if (shortName == nullptr || *shortName == '\0') return 0;
  int running = 0;
  for (int p = 1; p <= list.GetCount(); ++p) {
    const CMeasChan* chan = list.GetAt(p);
    // The start/stop dialog finds a user's channels by this exact name.
    if (chan->IsRunning() && std::strcmp(chan->GetUserName(), shortName) == 0) ++running;
  }
  return running;
}

CGridUserList::CGridUserList(wxWindow* pNotifyWnd, CGridColInfo* pColInfo, CUserList* pList)
    : MyGrid(pNotifyWnd, pColInfo), m_pUserList(pList) {}

CGridUserList::~CGridUserList() = default;

// 0 stands for no column when no column set is present.
int CGridUserList::ColumnId(int col) const { return m_pColInfo != nullptr ? m_pColInfo->GetIdAtPos(col) : 0; }

// Reads the pointer that FillGrid stored in the cell parameter; the position is not range-checked
// here.
CUserItem* CGridUserList::UserAt(int col, int row) const {
  CUGCell cell;
  GetStoredCell(col, row, &cell);
  return reinterpret_cast<CUserItem*>(cell.GetParam());
}

void CGridUserList::NotifyOwner() {
  if (m_pNotifyWnd == nullptr) return;
  // wxQueueEvent takes ownership of the event, and the owner handles it after the current handler
  // has returned.
  auto* event = new wxCommandEvent(WM_UPDATE_GRID);
  event->SetInt(1);
  event->SetExtraLong(1);
  wxQueueEvent(m_pNotifyWnd->GetEventHandler(), event);
}

bool CGridUserList::RefuseForRunningChannels(const CUserItem* user, const char* what) {
  // Returns true, after telling the user, only when the user has at least one running channel;
  // what is a format taking the short name.
  if (user == nullptr || CountRunningChannels(g_Measure.m_ChanList, user->GetShortName()) == 0) return false;
  AfxMessageBox(StrFormat(what, user->GetShortName()).c_str(), MB_OK | MB_ICONEXCLAMATION);
  return true;
}

int CGridUserList::SetupColumns() {
  if (m_pColInfo == nullptr) return -1;
  MyGrid::SetupColumns();
  for (int id : {USERCOL_FULL_NAME, USERCOL_DATA_DIR, USERCOL_DATA_NAME}) {
    // FindById is 1-based, and an index of 0 or less means the column is not in the set.
    const int index = m_pColInfo->FindById(id);
    if (index <= 0) continue;
    const int pos = m_pColInfo->GetPos(index - 1);
    CUGCell def;
    GetColumnDefault(pos, &def);
    def.SetAlignment(kAlignLeftMiddle);
    SetColumnDefault(pos, &def);
  }
  return 0;
}

int CGridUserList::FillGrid() {
  if (m_pColInfo == nullptr || m_pUserList == nullptr) return -1;
  SetRowCount(m_pUserList->GetCount(), TRUE);
  const int rows = GetRowCount();
  // An empty list returns before the cells are touched.
  if (rows == 0) return 0;
  const int cols = GetColumnCount();
  if (cols < 1) return REPORT(-4, "");

  // Row 0 takes the column set's read-only flags first, because the row loop below copies each
  // column's flag from row 0.
  for (int i = 0; i < m_pColInfo->GetCount(); ++i) {
    if (!m_pColInfo->IsVisible(i)) continue;
    const int pos = m_pColInfo->GetPos(i);
    if (pos >= cols) break;
    CUGCell cell;
    GetStoredCell(pos, 0, &cell);
    cell.SetReadOnly(m_pColInfo->IsReadOnly(i));
    SetStoredCell(pos, 0, &cell);
  }
  for (int row = 0; row < rows; ++row) {
    char heading[16];
    // 16 bytes hold the decimal form of any int.
    std::snprintf(heading, sizeof heading, "%d", row + 1);
    SetCellText(-1, row, heading);
    CUserItem* user = m_pUserList->GetUser(row + 1);
    // A missing user ends the fill with -2, after that row's heading has already been written.
    if (user == nullptr) return REPORT(-2, "");
    for (int col = 0; col < cols; ++col) {
      CUGCell first;
      GetStoredCell(col, 0, &first);
      CUGCell cell;
      GetStoredCell(col, row, &cell);
      cell.SetParam(reinterpret_cast<std::intptr_t>(user));
      // Row 0's flag is copied down, so every row of a column shares one read-only flag.
      cell.SetReadOnly(first.IsReadOnly());
      SetStoredCell(col, row, &cell);
    }
  }
  return 0;
}

void CGridUserList::OnFetchCell(int col, int row, CUGCell* cell) {
  if (m_bLocked || col < 0 || row < 0 || cell == nullptr) return;
  const auto* user = reinterpret_cast<const CUserItem*>(cell->GetParam());
  if (user == nullptr) return;
  switch (ColumnId(col)) {
    case USERCOL_SHORT_NAME: cell->SetText(user->GetShortName()); break;
    case USERCOL_FULL_NAME: cell->SetText(user->GetFullName()); break;
    case USERCOL_DATA_DIR: cell->SetText(user->GetDataDir()); break;
    case USERCOL_DATA_NAME: cell->SetText(user->GetDataName()); break;
    // Other columns keep the text they already have.
    default: break;
  }
}

void CGridUserList::BuildContextMenu(int) {
  if (m_pMenu != nullptr) {
    m_pMenu->AppendMenu(MF_STRING, ID_GRID_USER_SET_ACTIVE, "Benutzer Aktiv setzen");
    m_pMenu->AppendMenu(MF_SEPARATOR);
    m_pMenu->AppendMenu(MF_STRING, ID_GRID_USER_ADD, "Neuen Benutzer hinzufügen");
    m_pMenu->AppendMenu(MF_STRING, ID_GRID_USER_DELETE_MARKED, "Markierten Benutzer aus Liste löschen");
    m_pMenu->AppendMenu(MF_STRING, ID_GRID_USER_DELETE_ALL, "Alle Benutzer aus Liste löschen");
    m_pMenu->AppendMenu(MF_SEPARATOR);
  }
  // The base menu is added even when there is no menu for the user items.
  MyGrid::BuildContextMenu(GRID_MENU_COPY | GRID_MENU_UPDATE);
}

// The list has no check boxes, so cell-type events are ignored.
int CGridUserList::OnCellTypeEvent(int, int, int, int, int) { return 0; }

void CGridUserList::OnCellDoubleClick(int col, int row, const wxRect&, const wxPoint&, BOOL) {
  if (m_pColInfo == nullptr) return;
  // Short and full names are edited in place; the folder and the data-file name open dialogs.
  switch (ColumnId(col)) {
    case USERCOL_SHORT_NAME:
    case USERCOL_FULL_NAME:
      BeginCellEdit();
      break;
    case USERCOL_DATA_DIR:
      ChooseDataDirectory(row);
      RepaintRow(row);
      break;
    case USERCOL_DATA_NAME: {
      CUserItem* user = UserAt(col, row);
      if (user == nullptr) return;
      std::string format = user->GetDataName();
      CDlgFileString dlg(GetGridWindow());
      // The name is written only when the dialog ends with OK.
      if (dlg.DoModal(format) == kIdOk) {
        user->SetDataName(format.c_str());
        RepaintCell(col, row);
      }
      break;
    }
    default:
      break;
  }
}

void CGridUserList::ChooseDataDirectory(int row) {
  CUserItem* user = m_pUserList != nullptr ? m_pUserList->GetUser(row + 1) : nullptr;
  if (user == nullptr) return;
  std::string start = "/";
  // The dialog starts in the user's folder, else the program's user folder, else "/", taking the
  // first that is not empty and exists.
  for (LPCSTR dir : {user->GetDataDir(), g_ProgIniFile.GetUserPath()}) {
    if (*dir != '\0' && FileExists(dir)) {
      start = dir;
      break;
    }
  }
  CPathDialog dlg("Daten-Verzeichnis auswählen...", "", start.c_str(), GetGridWindow());
  // Only a result of 1 from the dialog changes the folder.
  if (dlg.DoModal() == 1) user->SetDataDir(dlg.GetPath().c_str());
}

void CGridUserList::OnGridChar(UINT* ch, BOOL processed) {
  if (processed || ch == nullptr) return;
  // Only typed-in columns open an editor on a key.
  if (IsTypedIn(ColumnId(GetCurrentColumn()))) BeginCellEditWithKey(*ch);
}

int CGridUserList::OnEditBegin(int col, int row, wxWindow**) {
  if (m_pColInfo == nullptr) return 0;
  const int id = ColumnId(col);
  if (!IsTypedIn(id)) return 0;
  // The channels of a user are found by the short name they were started with.
  if (id == USERCOL_SHORT_NAME && RefuseForRunningChannels(UserAt(col, row), kMsgRenameRunning)) return 0;
  return 1;
}

int CGridUserList::OnEditKey(int col, int, wxWindow* editor, UINT* key) {
  if (m_pColInfo == nullptr || key == nullptr) return 0;
  const auto* text = dynamic_cast<wxTextCtrl*>(editor);
  // An editor that is not a text control counts as empty.
  const int length = text != nullptr ? static_cast<int>(text->GetValue().length()) : 0;
  return UserEditKeyAllowed(ColumnId(col), length, *key);
}

int CGridUserList::OnEditEnd(int col, int row, wxWindow*, LPCSTR text, BOOL cancelled) {
  if (m_pColInfo == nullptr) return 0;
  // A cancel always closes the editor without changes.
  if (cancelled) return 1;
  if (text == nullptr || *text == '\0') {
    // Row -1 holds the column heading, which names the field in the message.
    AfxMessageBox(StrFormat(kMsgEmpty, GetCellText(col, -1)).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  CUserItem* user = UserAt(col, row);
  if (user == nullptr) return 0;
  switch (ColumnId(col)) {
    case USERCOL_SHORT_NAME: {
      // An unchanged name is accepted without the duplicate check.
      if (std::strcmp(text, user->GetShortName()) == 0) return 1;
      if (const CUserItem* other = FindOtherShortName(*m_pUserList, user, text)) {
        AfxMessageBox(StrFormat(kMsgDuplicate, other->GetShortName()).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return 0;
      }
      // The active user keeps being active under the new name.
      const bool wasActive =
          m_pUserList->HasActiveUser() && std::strcmp(m_pUserList->GetActiveUserName(), user->GetShortName()) == 0;
      user->SetShortName(text);
      if (wasActive) {
        m_pUserList->SetActiveUser(user->GetShortName());
        NotifyOwner();
      }
      return 1;
    }
    case USERCOL_FULL_NAME:
      user->SetFullName(text);
      return 1;
    case USERCOL_DATA_NAME:
      user->SetDataName(text);
      return 1;
    default:
      return 0;
  }
}

// Every column gets the same tip.
int CGridUserList::OnCellToolTip(int, int, int, std::string* text) {
  if (m_pColInfo == nullptr || text == nullptr) return 0;
  *text = "??";
  return 1;
}

int CGridUserList::PrepareCommand(UINT id, int* scope, int* col) {
  if (m_pUserList == nullptr) return 0;
  // An edit still open would end on whatever user its row shows afterwards.
  if (IsEditing() && !EndCellEdit(FALSE)) return 0;
  switch (id) {
    case ID_GRID_USER_SET_ACTIVE:
    case ID_GRID_PASTE:
      return 1;
    case ID_GRID_USER_ADD:
      // The program's own folder, checked when it was chosen, until the user is given another.
      if (m_pUserList->AddNewUser(g_ProgIniFile.GetUserPath()) >= 0) {
        ClearSelection();
        UpdateTable();
        NotifyOwner();
      }
      return 0;
    case ID_GRID_USER_DELETE_MARKED:
      // Old marks are cleared, so only the cells this command visits mark users.
      m_pUserList->ClearDeleteMarks();
      return 1;
    case ID_GRID_USER_DELETE_ALL:
      // Every row, whatever is selected.
      m_pUserList->ClearDeleteMarks();
      *scope = 1;
      *col = 0;
      return 1;
    default:
      return 0;
  }
}

int CGridUserList::ApplyToCell(UINT id, int col, int row, CUGCell* cell) {
  // The cell pointer itself is used without a null check.
  auto* user = reinterpret_cast<CUserItem*>(cell->GetParam());
  if (user == nullptr) return 0;
  switch (id) {
    case ID_GRID_USER_SET_ACTIVE:
      // Done for each visited cell, so with several rows the last one visited stays active.
      m_pUserList->SetActiveUser(user->GetShortName());
      NotifyOwner();
      return 0;
    case ID_GRID_USER_DELETE_MARKED:
    case ID_GRID_USER_DELETE_ALL:
      // Only marks the row here; CommandDone deletes once every cell has been visited.
      m_pUserList->SetDeleteMark(row, 1);
      return 1;
    case ID_GRID_PASTE:
      // A paste applies only in the column the text was copied from, and only the folder and
      // data-name columns take it.
      if (col != m_nCopyCol) return 0;
      switch (ColumnId(col)) {
        case USERCOL_DATA_DIR: user->SetDataDir(m_strCopy.c_str()); break;
        case USERCOL_DATA_NAME: user->SetDataName(m_strCopy.c_str()); break;
        default: break;
      }
      RepaintCell(col, row);
      return 1;
    default:
      return 0;
  }
}

int CGridUserList::CommandDone(UINT id) {
  switch (id) {
    case ID_GRID_USER_DELETE_MARKED:
    case ID_GRID_USER_DELETE_ALL:
      // Both delete commands end here, after all rows have been marked.
      DeleteMarkedUsers();
      return 1;
    case ID_GRID_PASTE:
      return 1;
    default:
      return 0;
  }
}

void CGridUserList::DeleteMarkedUsers() {
  // Channels running for a deleted user could never be stopped again.
  std::string running;
  // Deletion is all or nothing: every marked user with running channels is collected, quoted and
  // separated by commas, for example "a", "b".
  for (int p = 1; p <= m_pUserList->GetCount(); ++p) {
    const CUserItem* user = m_pUserList->GetUser(p);
    if (!user->GetDeleteMark() || CountRunningChannels(g_Measure.m_ChanList, user->GetShortName()) == 0) continue;
    running += (running.empty() ? "\"" : ", \"") + std::string(user->GetShortName()) + "\"";
  }
  // The marks are cleared and nothing is deleted when any marked user still has running channels.
  if (!running.empty()) {
    m_pUserList->ClearDeleteMarks();
    AfxMessageBox(StrFormat(kMsgDeleteRunning, running.c_str()).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // No cell may be fetched while it still points at a deleted user.
  LockGrid();
  // The list is changed only while the grid is locked; then the selection is cleared, the table
  // rebuilt and the owner told.
  m_pUserList->DeleteMarked();
  ClearSelection();
  UpdateTable();
  NotifyOwner();
}
