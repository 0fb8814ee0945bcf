#include "app/dialogs/dlghardware.h"

#include <gtest/gtest.h>
#include <wx/treectrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "grid/wxtext.h"
#include "resources/tmpl_hardware.h"
#include "sim_controller.h"
#include "tools_source/strtools.h"

namespace {

// The tree's lines, each child indented under its root.
std::vector<std::string> TreeLines(wxTreeCtrl* tree, std::vector<bool>* expanded) {
  std::vector<std::string> out;
  const wxTreeItemId top = tree->GetRootItem();
  wxTreeItemIdValue c1;
  for (wxTreeItemId root = tree->GetFirstChild(top, c1); root.IsOk(); root = tree->GetNextChild(top, c1)) {
    out.push_back(FromWx(tree->GetItemText(root)));
    if (tree->HasChildren(root)) expanded->push_back(tree->IsExpanded(root));
    wxTreeItemIdValue c2;
    for (wxTreeItemId line = tree->GetFirstChild(root, c2); line.IsOk(); line = tree->GetNextChild(root, c2)) {
      out.push_back("  " + FromWx(tree->GetItemText(line)));
    }
  }
  return out;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

TEST_F(SimulatedModule, HardwareDialogShowsTheImageReadFromTheModule) {
  Init(5, 4);
  ASSERT_TRUE(TickUntil(ConnectedAndRead));

  BYTE hw[EEP_HARDWARE_SIZE];
  ASSERT_EQ(canSimModuleGetBlock(EEP_BLOCK_HARDWARE, hw, sizeof hw), EEP_HARDWARE_SIZE);
  BYTE work[EEP_WORK_SIZE];
  ASSERT_EQ(canSimModuleGetBlock(EEP_BLOCK_WORK, work, sizeof work), EEP_WORK_SIZE);
  auto u16 = [](const BYTE* p) { return p[0] | p[1] << 8; };
  auto i32 = [](const BYTE* p) {
    return static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
  };

  auto* dlg = new CDlgHardware(nullptr);
  dlg->Initialize();
  dlg->Show();
  EXPECT_EQ(dlg->GetTitle(), wxString(L"Übersicht Hardware"));
  std::vector<bool> expanded;
  const std::vector<std::string> lines = TreeLines(dlg->Tree(), &expanded);
  ASSERT_EQ(lines.size(), 4u + 16u + 12u + 3u);
  EXPECT_EQ(lines[0], "AnalogPt");
  EXPECT_EQ(lines[1], "Config");
  EXPECT_EQ(expanded, (std::vector<bool>{true, true, true}));
  // What the module holds, as it arrived over the bus.
  EXPECT_TRUE(Has(lines, "  Messintervall Sekunden= 5"));
  EXPECT_TRUE(Has(lines, "  AvgCount [1..6] = 4 4 4 4 4 4"));
  EXPECT_TRUE(Has(lines, StrFormat("  Seriennummer= %d", u16(hw + EEP_HW_SERIAL - EEP_HARDWARE_OFS))));
  EXPECT_TRUE(Has(lines, StrFormat("  Eeprom Checksumme= 0x%4X", u16(hw + EEP_HW_CRC - EEP_HARDWARE_OFS))));
  EXPECT_TRUE(Has(lines, StrFormat("  CAN ID= %d", i32(work + EEP_WORK_CANID - EEP_WORK_OFS))));

  // "Neu lesen" asks for a new read and closes at once.
  EXPECT_EQ(g_Measure.m_bReadEeprom, 0);
  wxCommandEvent click(wxEVT_BUTTON, IDC_HW_READAGAIN);
  dlg->Item(IDC_HW_READAGAIN)->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(g_Measure.m_bReadEeprom, 1);
  EXPECT_EQ(dlg->GetReturnCode(), kIdOk);
  EXPECT_FALSE(dlg->IsShown());
  dlg->Destroy();

  // The controller reads the image again.
  ASSERT_TRUE(TickUntil([] { return g_Measure.GetBlockReadState() != 0; }, 10));
  ASSERT_TRUE(TickUntil(ConnectedAndRead));
}

}  // namespace
