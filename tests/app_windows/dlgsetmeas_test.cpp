#include "app/dialogs/dlgsetmeas.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/testing.h>

#include <string>

#include "app/dialogs/dlgcanifc.h"
#include "grid/wxtext.h"
#include "resources/tmpl_canifc.h"
#include "resources/tmpl_setmeas.h"
#include "settings/proginifile.h"
#include "sim_controller.h"
#include "support/scripted_msgbox.h"
#include "dialog_driving.h"

namespace {

constexpr int kFields[] = {1, IDC_SETMEAS_INTERVAL, IDC_SETMEAS_AUTOSAVE, IDC_SETMEAS_AVERAGES,
                           IDC_SETMEAS_ERRORVALUE, IDC_SETMEAS_TRIGGER};

// Answers the CAN dialog that "CAN Info" runs, noting what it was handed.
class ExpectCanDialog : public wxExpectModalBase<DlgCanIfc, ExpectCanDialog> {
 public:
  explicit ExpectCanDialog(std::string* seen) : seen_(seen) {}

 protected:
  int OnInvoked(DlgCanIfc* dlg) const override {
    *seen_ = dlg->m_strBaudrate + "|" + dlg->GetItemText(IDC_CAN_BAUDRATE) + "|" + dlg->GetItemText(IDC_CAN_STATUS);
    return kIdCancel;
  }

 private:
  std::string* seen_;
};

class SetupDialog : public SimulatedModule {
 protected:
  ~SetupDialog() override {
    Close();
    g_ProgIniFile.SetAdmin(FALSE);
  }
  // Configured, without a CAN channel.
  void Configure() {
    config_ = WriteConfig(5, 4);
    ASSERT_EQ(g_Measure.ReadConfig(config_.c_str()), 0);
    g_Measure.SetConfigFile(config_.c_str());
  }
  CDlgSetMeas* Open() {
    Close();
    dlg_ = new CDlgSetMeas(nullptr);
    dlg_->Initialize();
    dlg_->Show();
    return dlg_;
  }
  void Close() {
    if (dlg_ != nullptr) dlg_->Destroy();
    dlg_ = nullptr;
  }
  void Click(int id) { ClickButton(dlg_->Item(id)); }
  void Type(const char* interval, const char* autosave, const char* averages, const char* errorValue) {
    dlg_->SetItemText(IDC_SETMEAS_INTERVAL, interval);
    dlg_->SetItemText(IDC_SETMEAS_AUTOSAVE, autosave);
    dlg_->SetItemText(IDC_SETMEAS_AVERAGES, averages);
    dlg_->SetItemText(IDC_SETMEAS_ERRORVALUE, errorValue);
  }

  std::string config_;
  CDlgSetMeas* dlg_ = nullptr;
};

TEST_F(SetupDialog, LockedWithoutRightsAndWhileMeasuring) {
  Configure();
  CMeasChan* chan = g_Measure.m_ChanList.GetAt(1);
  ASSERT_NE(chan, nullptr);
  chan->SetDataFilePath(dir_.file("k1.dat").c_str());
  struct Case {
    bool admin, measuring;
    const char* lockText;
  };
  const Case cases[] = {
      {false, false, "Parameter Gesperrt - Keine Admin Rechte"},
      {true, true, "Parameter Gesperrt - Messung läuft"},
      {true, false, "Parameter Freigabe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lockText);
    g_ProgIniFile.SetAdmin(c.admin);
    chan->SetOnFlag(c.measuring);
    g_Measure.StartStop();
    ASSERT_EQ(g_Measure.IsMeasuring() != 0, c.measuring);

    Open();
    EXPECT_EQ(dlg_->GetItemText(IDC_SETMEAS_LOCKSTATE), c.lockText);
    for (int id : kFields) EXPECT_EQ(dlg_->Item(id)->IsEnabled(), c.admin && !c.measuring) << id;
    EXPECT_TRUE(dlg_->Item(2)->IsEnabled());
    EXPECT_TRUE(dlg_->Item(IDC_SETMEAS_CANINFO)->IsEnabled());
    // The controller's values, whatever the lock.
    EXPECT_EQ(dlg_->GetItemText(IDC_SETMEAS_INTERVAL), "5");
    EXPECT_EQ(dlg_->GetItemText(IDC_SETMEAS_AUTOSAVE), "10");
    EXPECT_EQ(dlg_->GetItemText(IDC_SETMEAS_AVERAGES), "4");
    EXPECT_EQ(dlg_->GetItemText(IDC_SETMEAS_ERRORVALUE), "-99.99");
    EXPECT_EQ(dlg_->GetItemText(IDC_SETMEAS_TRIGGER), "Sofort");
    EXPECT_EQ(dlg_->ItemAs<wxChoice>(IDC_SETMEAS_TRIGGER)->GetCount(), 3u);
    EXPECT_EQ(dlg_->GetItemText(IDC_SETMEAS_BAUDRATE), "250kBaud");

    // "CAN Info" opens the CAN dialog on the controller's channel and bit rate.
    std::string seen;
    wxTEST_DIALOG(Click(IDC_SETMEAS_CANINFO), ExpectCanDialog(&seen));
    EXPECT_EQ(seen, "250kBaud|250kBaud|Kanal INAKTIV");

    Click(2);
    EXPECT_EQ(dlg_->GetReturnCode(), kIdCancel);
  }
  chan->SetOnFlag(FALSE);
  g_Measure.StartStop();
}

TEST_F(SetupDialog, OkAsAdministratorReachesControllerModuleAndFile) {
  Init(5, 4);
  ASSERT_TRUE(TickUntil(ConnectedAndRead));
  g_ProgIniFile.SetAdmin(TRUE);
  Open();
  // Outside the printed hints, inside what the module takes.
  Type("7", "15", "255", "-55.5");
  dlg_->ItemAs<wxChoice>(IDC_SETMEAS_TRIGGER)->SetSelection(2);
  ScriptedMessageBoxes boxes;
  Click(1);
  EXPECT_EQ(boxes.count(), 0u) << boxes.last().text;
  EXPECT_EQ(dlg_->GetReturnCode(), kIdOk);

  EXPECT_EQ(g_Measure.m_nInterval, 7u);
  EXPECT_EQ(g_Measure.m_nAutosaveMinutes, 15);
  EXPECT_EQ(g_Measure.m_nAverageCount, 255);
  EXPECT_EQ(g_Measure.m_dErrorValue, -55.5);
  EXPECT_EQ(g_Measure.m_nTriggerMode, TRIGGER_MINUTE);
  const std::string file = ReadFileBytes(g_Measure.GetConfigFile());
  for (const char* line : {"Samplingrate[s]=7\r\n", "AverageCount=255\r\n", "AutosaveInterval=15\r\n",
                           "ErrorValue=-55.500000\r\n"}) {
    EXPECT_NE(file.find(line), std::string::npos) << line << file;
  }

  // The module receives both, and the image is read again.
  ASSERT_TRUE(TickUntil([] { return Module().interval == 7 && Module().averages == 255; }, 100));
  ASSERT_TRUE(TickUntil(ConnectedAndRead, 500));
  EXPECT_EQ(g_Measure.m_pEeprom->GetU8(EEP_CFG_INTERVAL), 7);
  EXPECT_EQ(g_Measure.m_pEeprom->GetU8(EEP_CFG_AVGCOUNT), 255);
}

TEST_F(SetupDialog, BadFieldChangesNothing) {
  Configure();
  g_ProgIniFile.SetAdmin(TRUE);
  const std::string before = ReadFileBytes(config_);
  struct Case {
    int id;
    const char* text;
    const char* named;
  };
  const Case cases[] = {
      {IDC_SETMEAS_INTERVAL, "abc", "Messintervall [sec]: "},
      {IDC_SETMEAS_INTERVAL, "300", "Messintervall [sec]: "},
      {IDC_SETMEAS_INTERVAL, "0", "Messintervall [sec]: "},
      {IDC_SETMEAS_AUTOSAVE, "-1", "Sicherungs Intervall [min]: "},
      {IDC_SETMEAS_AVERAGES, "300", "Mittelwerte pro Messung: "},
      {IDC_SETMEAS_AVERAGES, "", "Mittelwerte pro Messung: "},
      {IDC_SETMEAS_ERRORVALUE, "x", "Fehlerwert: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Open();
    // Every other field holds a new valid value.
    Type("9", "20", "8", "-1.5");
    dlg_->ItemAs<wxChoice>(IDC_SETMEAS_TRIGGER)->SetSelection(1);
    dlg_->SetItemText(c.id, c.text);
    ScriptedMessageBoxes boxes;
    Click(1);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text.rfind(c.named, 0), 0u) << boxes.last().text;
    EXPECT_TRUE(dlg_->IsShown());

    EXPECT_EQ(g_Measure.m_nInterval, 5u);
    EXPECT_EQ(g_Measure.m_nAutosaveMinutes, 10);
    EXPECT_EQ(g_Measure.m_nAverageCount, 4);
    EXPECT_EQ(g_Measure.m_dErrorValue, -99.99);
    EXPECT_EQ(g_Measure.m_nTriggerMode, TRIGGER_NOW);
    EXPECT_EQ(g_Measure.m_bParamDownload, 0);
    EXPECT_EQ(ReadFileBytes(config_), before);
  }
  // Put right, the same dialog takes every field.
  ScriptedMessageBoxes boxes;
  dlg_->SetItemText(IDC_SETMEAS_ERRORVALUE, "-1.5");
  Click(1);
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_EQ(dlg_->GetReturnCode(), kIdOk);
  EXPECT_EQ(g_Measure.m_nInterval, 9u);
  EXPECT_EQ(g_Measure.m_dErrorValue, -1.5);
  EXPECT_EQ(g_Measure.m_nTriggerMode, TRIGGER_SECOND);
  EXPECT_EQ(g_Measure.m_bParamDownload, 1);
  EXPECT_NE(ReadFileBytes(config_).find("Samplingrate[s]=9\r\n"), std::string::npos);
}

}  // namespace
