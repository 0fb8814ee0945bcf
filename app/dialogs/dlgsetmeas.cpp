#include "app/dialogs/dlgsetmeas.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

#include <cstdint>

#include "app/dialogs/dialogs.h"
#include "app/dialogs/dlgcanifc.h"
#include "grid/wxtext.h"
#include "measure/qorn_meas.h"
#include "platform/msgbox.h"
#include "resources/tmpl_setmeas.h"
#include "settings/proginifile.h"

namespace {

// The controller fills the trigger list through this.
class ChoiceTriggerCombo : public ITriggerCombo {
 public:
  explicit ChoiceTriggerCombo(wxChoice* choice) : choice_(choice) {}
  void ResetContent() override { choice_->Clear(); }
  int AddString(const char* text) override { return choice_->Append(ToWx(text)); }
  void SetItemData(int index, DWORD data) override {
    choice_->SetClientData(static_cast<unsigned>(index), reinterpret_cast<void*>(static_cast<std::uintptr_t>(data)));
  }

 private:
  wxChoice* choice_;
};

int FieldId(SetMeasField field) {
  switch (field) {
    case SetMeasField::Interval: return IDC_SETMEAS_INTERVAL;
    case SetMeasField::Autosave: return IDC_SETMEAS_AUTOSAVE;
    case SetMeasField::Averages: return IDC_SETMEAS_AVERAGES;
    case SetMeasField::ErrorValue: return IDC_SETMEAS_ERRORVALUE;
    case SetMeasField::None: break;
  }
  return -1;
}

}  // namespace

CDlgSetMeas::CDlgSetMeas(wxWindow* parent) : CTemplateDialog(parent, kTmplSetMeas) {
  m_cbTrigger = ItemAs<wxChoice>(IDC_SETMEAS_TRIGGER);
  Bind(wxEVT_BUTTON, &CDlgSetMeas::OnCanInfo, this, IDC_SETMEAS_CANINFO);
}

bool CDlgSetMeas::OnInitDialog() {
  m_values.errorValue = g_Measure.m_dErrorValue;
  m_values.interval = g_Measure.m_nInterval;
  m_values.autosave = g_Measure.m_nAutosaveMinutes;
  m_strBaudrate = g_Measure.m_strBaudrate;
  m_strInterface = g_Measure.m_strInterface;
  m_values.averages = g_Measure.m_nAverageCount;

  ChoiceTriggerCombo combo(m_cbTrigger);
  g_Measure.FillTriggerCombo(&combo);
  if (g_Measure.m_nTriggerMode >= 0 && static_cast<unsigned>(g_Measure.m_nTriggerMode) < m_cbTrigger->GetCount()) {
    m_cbTrigger->SetSelection(g_Measure.m_nTriggerMode);
  }

  // Decided once, when the dialog opens.
  const bool admin = g_ProgIniFile.IsAdmin() != 0;
  const bool measuring = g_Measure.IsMeasuring() != 0;
  m_bUnlocked = SetMeasUnlocked(admin, measuring);
  m_strLockState = SetMeasLockText(admin, measuring);
  if (m_bUnlocked) {
    for (int id : {1, IDC_SETMEAS_INTERVAL, IDC_SETMEAS_AUTOSAVE, IDC_SETMEAS_ERRORVALUE, IDC_SETMEAS_TRIGGER,
                   IDC_SETMEAS_AVERAGES}) {
      EnableItem(id, true);
    }
  }

  const SetMeasTexts texts = SetMeasTextsOf(m_values);
  SetItemText(IDC_SETMEAS_ERRORVALUE, texts.errorValue);
  SetItemText(IDC_SETMEAS_INTERVAL, texts.interval);
  SetItemText(IDC_SETMEAS_AUTOSAVE, texts.autosave);
  SetItemText(IDC_SETMEAS_LOCKSTATE, m_strLockState);
  SetItemText(IDC_SETMEAS_BAUDRATE, m_strBaudrate);
  SetItemText(IDC_SETMEAS_INTERFACE, m_strInterface);
  SetItemText(IDC_SETMEAS_AVERAGES, texts.averages);
  return true;
}

// Every field is checked before anything changes: a wrong one is named, and
// neither the controller, the module nor the configuration file sees any value.
void CDlgSetMeas::OnOK() {
  if (!m_bUnlocked) return;
  SetMeasTexts texts;
  texts.interval = GetItemText(IDC_SETMEAS_INTERVAL);
  texts.autosave = GetItemText(IDC_SETMEAS_AUTOSAVE);
  texts.averages = GetItemText(IDC_SETMEAS_AVERAGES);
  texts.errorValue = GetItemText(IDC_SETMEAS_ERRORVALUE);
  const SetMeasCheck check = CheckSetMeasTexts(texts);
  if (check.bad != SetMeasField::None) {
    AfxMessageBox(check.message.c_str(), MB_OK | MB_ICONEXCLAMATION);
    if (auto* field = ItemAs<wxTextCtrl>(FieldId(check.bad))) {
      field->SetFocus();
      field->SelectAll();
    }
    return;
  }
  m_values = check.values;

  g_Measure.m_dErrorValue = m_values.errorValue;
  g_Measure.m_nInterval = m_values.interval;
  // The autosave countdown runs on as it is.
  g_Measure.m_nAutosaveMinutes = m_values.autosave;
  g_Measure.m_nAverageCount = static_cast<BYTE>(m_values.averages);
  const int selected = m_cbTrigger->GetSelection();
  if (selected != wxNOT_FOUND) {
    g_Measure.m_nTriggerMode =
        static_cast<int>(reinterpret_cast<std::uintptr_t>(m_cbTrigger->GetClientData(static_cast<unsigned>(selected))));
  }
  // The next cycles send interval and averages to the module, then read its EEPROM.
  g_Measure.m_bParamDownload = 1;
  // A failed write is in the report file.
  g_Measure.WriteConfig();
  EndDialog(kIdOk);
}

// The setup's read-only CAN fields are not refreshed afterwards.
void CDlgSetMeas::OnCanInfo(wxCommandEvent&) {
  auto* dlg = new DlgCanIfc(this);
  dlg->DoModal(g_Measure.m_strInterface, g_Measure.m_strBaudrate);
  dlg->Destroy();
}

int RunSetMeasDialog(wxWindow* parent) {
  return RunModal<CDlgSetMeas>(parent);
}
