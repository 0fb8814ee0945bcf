#include "app/dialogs/dlgcanifc.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/listbox.h>

#include <string>
#include <vector>

#include "app/dialogs/canifclists.h"
#include "grid/wxtext.h"
#include "resources/tmpl_canifc.h"
#include "sim_controller.h"
#include "dialog_driving.h"

namespace {

std::vector<std::string> Entries(wxWindow* w) {
  std::vector<std::string> out;
  auto* list = dynamic_cast<wxListBox*>(w);
  if (list == nullptr) return out;
  for (unsigned i = 0; i < list->GetCount(); ++i) out.push_back(FromWx(list->GetString(i)));
  return out;
}

class CanDialog : public SimulatedModule {
 protected:
  ~CanDialog() override {
    if (dlg_ != nullptr) dlg_->Destroy();
  }
  DlgCanIfc* Open(const std::string& iface, const std::string& baudrate) {
    dlg_ = new DlgCanIfc(nullptr);
    dlg_->m_strInterface = iface;
    dlg_->m_strBaudrate = baudrate;
    dlg_->Initialize();
    dlg_->Show();
    return dlg_;
  }
  void Click(int id) { ClickButton(dlg_->Item(id)); }
  DlgCanIfc* dlg_ = nullptr;
};

TEST_F(CanDialog, WithoutChannelStartThenStopOnlyAfterAnError) {
  // Configured, but no channel open.
  ASSERT_EQ(g_Measure.ReadConfig(WriteConfig(5, 4).c_str()), 0);
  ASSERT_EQ(g_Measure.m_pChannel, nullptr);
  Open("", "50kBaud");
  EXPECT_EQ(dlg_->GetItemText(IDC_CAN_STATUS), "Kanal INAKTIV");
  EXPECT_EQ(dlg_->GetItemText(IDC_CAN_ERRCOUNT), "");
  auto* rates = dlg_->ItemAs<wxComboBox>(IDC_CAN_BAUDRATE);
  ASSERT_NE(rates, nullptr);
  EXPECT_EQ(rates->GetCount(), 9u);
  EXPECT_EQ(rates->GetStringSelection(), wxString("50kBaud"));
  EXPECT_FALSE(rates->IsEnabled());
  EXPECT_FALSE(dlg_->Item(1)->IsShown());

  Click(IDC_CAN_START);
  ASSERT_TRUE(WorkerStarted());
  EXPECT_EQ(g_Measure.IsCanOpen(), 1);
  EXPECT_EQ(dlg_->GetItemText(IDC_CAN_STATUS), "Kanal INAKTIV");  // shown as it was at opening

  // No error counted: the connection stays open.
  ASSERT_EQ(g_Measure.m_Can.m_ChanInfo[0].m_nErrCount.load(), 0);
  Click(IDC_CAN_STOP);
  EXPECT_NE(g_Measure.m_pChannel, nullptr);
  EXPECT_EQ(g_Measure.IsCanOpen(), 1);

  g_Measure.m_Can.m_ChanInfo[0].m_nErrCount = 1;
  Click(IDC_CAN_STOP);
  EXPECT_EQ(g_Measure.m_pChannel, nullptr);
  EXPECT_EQ(g_Measure.IsCanOpen(), 0);
  EXPECT_EQ(canSimOpenHandles(), 0);
  EXPECT_TRUE(dlg_->IsShown());
}

TEST_F(CanDialog, OnAnOpenChannelShowsStatusCountAndLogs) {
  Init();
  g_Measure.m_Can.AddError("Erster Fehler");
  g_Measure.m_Can.AddError("");
  g_Measure.m_Can.AddError("Zweiter Fehler");
  g_Measure.m_Can.m_ChanInfo[0].m_nErrCount = 1;

  Open("Kanal 1", "250KBAUD");
  EXPECT_EQ(dlg_->GetItemText(IDC_CAN_NAME), "Kanal 1");
  EXPECT_EQ(dlg_->GetItemText(IDC_CAN_STATUS).rfind("CAN ON Bus", 0), 0u) << dlg_->GetItemText(IDC_CAN_STATUS);
  EXPECT_EQ(dlg_->GetItemText(IDC_CAN_ERRCOUNT), "Anzahl Fehler : 1");
  EXPECT_EQ(dlg_->ItemAs<wxComboBox>(IDC_CAN_BAUDRATE)->GetStringSelection(), wxString("250kBaud"));
  EXPECT_EQ(Entries(dlg_->Item(IDC_CAN_ERRORS)), (std::vector<std::string>{"Erster Fehler", "Zweiter Fehler"}));
  // The driver's lines of the opening, every one of them ended.
  const std::vector<std::string> info = Entries(dlg_->Item(IDC_CAN_INFO));
  EXPECT_GE(info.size(), 2u);
  EXPECT_EQ(info, CanInfoLines(g_Measure.m_Can.GetInfoLog()));

  Click(IDC_CAN_STOP);
  EXPECT_EQ(g_Measure.m_pChannel, nullptr);
  EXPECT_EQ(g_Measure.IsCanOpen(), 0);
}

// The desktop's combo box is taller than the template's row: the status
// label and field below it keep clear of it and of each other.
TEST_F(CanDialog, StatusRowKeepsClearOfTheBitRateBox) {
  Open("", "250kBaud");
  wxWindow* label = nullptr;
  for (wxWindow* w : dlg_->GetChildren()) {
    if (w->GetLabel() == "Status") label = w;
  }
  ASSERT_NE(label, nullptr);
  const wxRect rates = dlg_->Item(IDC_CAN_BAUDRATE)->GetRect();
  const wxRect status = label->GetRect();
  const wxRect field = dlg_->Item(IDC_CAN_STATUS)->GetRect();
  EXPECT_GT(status.GetTop(), rates.GetBottom() + 1);
  EXPECT_GT(field.GetTop(), status.GetBottom() + 1);
}

}  // namespace
