// The tables' default column widths on the desktop's font: typical texts
// show whole, and a width the user stored stays as it is.

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/statbox.h>

#include <memory>
#include <string>

#include "app/dialogs/gridresultchan.h"
#include "app/shellrules.h"
#include "grid/gridsetup.h"
#include "grid/wxtext.h"
#include "measure/chan_support.h"
#include "measure/qorn_measchanlist.h"
#include "platform/ini.h"
#include "settings/proginifile.h"
#include "settings/user.h"

namespace {

// What a text needs in a grid's cells: its width and the cell's margins.
int Needed(wxGrid* grid, const char* cp1252) {
  wxClientDC dc(grid);
  dc.SetFont(grid->GetDefaultCellFont());
  return dc.GetTextExtent(ToWx(cp1252)).GetWidth() + 6;
}

class ColumnWidths : public ::testing::Test {
 protected:
  void SetUp() override {
    DefineColumnSets(ini_);
    // What every earlier run stored: the defaults, and one width of the user's.
    CIniDocument doc;
    doc.Write("GRID_RESULT", "Item-8", "12, 80, 1, Startzeit");
    doc.Write("GRID_RESULT", "Item-12", "8, 222, 1, Widerstand[Ohm]");
    doc.Write("GRID_RESULT", "Item-0", "1, 120, 1, Kanal");
    ASSERT_EQ(ini_.m_colsResult.LoadFromIni(doc), 0);
    list_.AddNew(&owner_, 0);
    list_.GetAt(1)->SetName("Außenfühler Nord/Süd");
    list_.GetAt(1)->SetEnabled(TRUE);
    list_.GetAt(1)->SetOnFlag(TRUE);
    frame_ = new wxFrame(nullptr, wxID_ANY, "Kanäle", wxDefaultPosition, wxSize(1100, 360));
    auto* panel = new wxPanel(frame_);
    new wxStaticBox(panel, 1009, "Static", wxPoint(10, 10), wxSize(1060, 280));
    table_ = std::make_unique<CGridResultChan>(panel, &ini_.m_colsResult, CHANGRID_RESULT, &list_);
    ASSERT_TRUE(table_->AttachToControl(panel, 1009));
    table_->UpdateTable();
    frame_->Show();
  }
  void TearDown() override {
    table_.reset();
    frame_->Destroy();
    list_.DeleteAll();
    g_UserList.ClearActiveUser();
    g_UserList.RemoveAll();
  }

  // One entry of the result table's column set as the options file gets it.
  std::string SavedItem(const char* key) {
    CIniDocument doc;
    if (ini_.m_colsResult.SaveToIni(doc) != 0) return "(save failed)";
    char value[100];
    doc.GetString("GRID_RESULT", key, "", value, sizeof value);
    return value;
  }

  int ColWidth(int id) {
    const CGridColInfo& set = ini_.m_colsResult;
    return table_->GetGridWindow()->GetColSize(set.GetPos(set.FindById(id) - 1));
  }

  CProgIniFile ini_;
  TestOwner owner_;
  CMeasChanList list_;
  wxFrame* frame_ = nullptr;
  std::unique_ptr<CGridResultChan> table_;
};

TEST_F(ColumnWidths, DefaultWidthsShowTheirTextsWhole) {
  wxGrid* grid = table_->GetGridWindow();
  const struct {
    int id;
    const char* text;
  } cases[] = {
      {CHANCOL_STARTTIME, "14.12.2026 - 14:03:22"},
      {CHANCOL_DATADIR, "Datenfile Verzeichnis"},
      {CHANCOL_FILENAME, "Kanal 1_20261214_140322.dat"},
      {CHANCOL_USER, "Jürgen"},
      {CHANCOL_TEMP, "Temperatur[°C]"},
  };
  for (const auto& c : cases) EXPECT_GE(ColWidth(c.id), Needed(grid, c.text)) << c.text;
  ASSERT_EQ(table_->GetRowCount(), 1);
  EXPECT_STREQ(table_->GetCellText(-1, 0), "Außenfühler Nord/Süd");
  EXPECT_GE(grid->GetRowLabelSize(), Needed(grid, "Außenfühler Nord/Süd"));
  EXPECT_GE(table_->GetRowHeadingWidth(), Needed(grid, "Außenfühler Nord/Süd"));
}

// The user's own texts are of any length: a channel's file name, folder and
// comment show whole once the channel has them, in columns the user did not
// size; a column the user sized keeps its width.
TEST_F(ColumnWidths, UnsizedColumnsGrowToTheUsersTexts) {
  wxGrid* grid = table_->GetGridWindow();
  CMeasChan* chan = list_.GetAt(1);
  chan->SetDataDir("/home/messung/Prüfstand Süd/Jürgen Müller/Langzeitversuch 2026");
  chan->SetDataFileName("Außenfühler Nord_Süd_20261214_140322.dat");
  chan->SetComment("Fühler an der Nordseite des Prüfstands, 20 cm über dem Boden");
  table_->Refresh(1);
  EXPECT_GE(ColWidth(CHANCOL_DATADIR), Needed(grid, chan->GetDataDir()));
  EXPECT_GE(ColWidth(CHANCOL_FILENAME), Needed(grid, chan->GetDataFileName()));
  EXPECT_GE(ColWidth(CHANCOL_COMMENT), Needed(grid, chan->GetComment()));
  EXPECT_EQ(ColWidth(CHANCOL_RAW), 222);

  // What the columns grew to is no width of the user's.
  EXPECT_EQ(SavedItem("Item-9"), "13, 120, 1, Datenfile Name");
}

// A channel switched on in the start table takes the active user's folder
// and a new file name: both show whole, whichever way it was switched on.
TEST_F(ColumnWidths, SwitchedOnChannelShowsItsFolderAndFileWhole) {
  g_UserList.AddUser("Jürgen", nullptr);
  CUserItem* user = g_UserList.GetUser(g_UserList.Find("Jürgen"));
  user->SetDataDir("/home/messung/Prüfstand Süd/Jürgen Müller/Langzeitversuch 2026");
  user->SetDataName("&CH_Langzeitversuch_Nordseite");
  g_UserList.SetActiveUser("Jürgen");
  const CGridColInfo& set = ini_.m_colsStart;
  const auto pos = [&set](int id) { return set.GetPos(set.FindById(id) - 1); };
  for (const bool byMenu : {false, true}) {
    SCOPED_TRACE(byMenu ? "by the menu" : "by its box");
    CMeasChan* chan = list_.GetAt(1);
    chan->SetOnFlag(FALSE);
    chan->SetDataDir("");
    chan->SetDataFileName("");
    auto* panel = new wxPanel(frame_);
    new wxStaticBox(panel, 1009, "Static", wxPoint(10, 10), wxSize(1060, 280));
    CGridResultChan start(panel, &ini_.m_colsStart, CHANGRID_START, &list_);
    ASSERT_TRUE(start.AttachToControl(panel, 1009));
    start.UpdateTable();
    ASSERT_EQ(start.GetRowCount(), 1);
    if (byMenu) {
      start.SelectCell(pos(CHANCOL_COMMENT), 0);
      start.SetMenuPresenter([](const CUGMenu&, const wxPoint&) { return UINT{ID_GRID_MARKED_ON}; });
      ASSERT_EQ(start.ShowContextMenu(0, 0, wxPoint(5, 5)), UINT{ID_GRID_MARKED_ON});
    } else {
      ASSERT_TRUE(start.ToggleCheckBox(pos(CHANCOL_ACTION), 0));
    }
    ASSERT_TRUE(chan->IsOn());
    wxGrid* grid = start.GetGridWindow();
    EXPECT_GE(grid->GetColSize(pos(CHANCOL_DATADIR)), Needed(grid, chan->GetDataDir()));
    EXPECT_GE(grid->GetColSize(pos(CHANCOL_FILENAME)), Needed(grid, chan->GetDataFileName()));
  }
}

// The row headings name the channels: a name as long as a channel keeps
// shows whole, while the user has not sized the headings.
TEST_F(ColumnWidths, RowHeadingsGrowToTheChannelNames) {
  wxGrid* grid = table_->GetGridWindow();
  for (const char* name : {"Außenfühler Nordseite", "Wärmetauscher Eingang"}) {
    list_.GetAt(1)->SetName(name);
    table_->UpdateTable();
    ASSERT_STREQ(table_->GetCellText(-1, 0), name);
    EXPECT_GE(grid->GetRowLabelSize(), Needed(grid, name)) << table_->GetRowHeadingWidth();
  }
  ini_.m_colsResult.GetCol(0)->SetWidth(90);
  table_->SetupColumns();
  table_->UpdateTable();
  EXPECT_EQ(table_->GetRowHeadingWidth(), 90);
}

TEST_F(ColumnWidths, StoredWidthOfTheUserIsKept) {
  EXPECT_EQ(ColWidth(CHANCOL_RAW), 222);
  // The defaults go back to the options file as they were defined.
  EXPECT_EQ(SavedItem("Item-8"), "12, 80, 1, Startzeit");
}

// The column-setup dialog shows the longest heading of the set whole.
TEST_F(ColumnWidths, SetupDialogShowsEveryTitleWhole) {
  auto* dlg = new CDlgGridSetup(nullptr);
  dlg->SetTarget(&ini_.m_colsResult, shelltext::kResultTableName);
  dlg->Initialize();
  wxGrid* grid = dlg->GetGrid()->GetGridWindow();
  EXPECT_GE(grid->GetColSize(0), Needed(grid, "Datenfile Verzeichnis"));
  dlg->Destroy();
}

}  // namespace
