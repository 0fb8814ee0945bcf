#include "app/dialogs/dlgcanifc.h"

#include <wx/combobox.h>
#include <wx/listbox.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "app/dialogs/canifclists.h"
#include "can/canlist.h"
#include "grid/wxtext.h"
#include "measure/qorn_meas.h"
#include "resources/tmpl_canifc.h"
#include "tools_source/strtools.h"

namespace {

// Vertical space between the rows of the channel group, in dialog units.
constexpr int kRowGapDlu = 2;

// Moves each window of below down, where needed, so that it keeps gap
// pixels below the one before it (the first below upper).
void StackBelow(wxWindow* upper, std::initializer_list<wxWindow*> below, int gap) {
  for (wxWindow* w : below) {
    if (w == nullptr) return;
    const int top = upper->GetRect().GetBottom() + 1 + gap;
    if (w->GetPosition().y < top) w->Move(w->GetPosition().x, top);
    upper = w;
  }
}

}  // namespace

DlgCanIfc::DlgCanIfc(wxWindow* parent) : CTemplateDialog(parent, kTmplCanIfc) {
  m_lbInfo = ItemAs<wxListBox>(IDC_CAN_INFO);
  m_lbError = ItemAs<wxListBox>(IDC_CAN_ERRORS);
  m_cbBaudrate = ItemAs<wxComboBox>(IDC_CAN_BAUDRATE);
  // The desktop's combo box is taller than the template gives it room for:
  // its "Status" label (the control after it) and field go below it.
  const wxWindowList& children = GetChildren();
  const auto combo = std::find(children.begin(), children.end(), static_cast<wxWindow*>(m_cbBaudrate));
  if (combo != children.end() && std::next(combo) != children.end()) {
    StackBelow(m_cbBaudrate, {*std::next(combo), Item(IDC_CAN_STATUS)},
               ConvertDialogToPixels(wxSize(0, kRowGapDlu)).y);
  }
  Bind(wxEVT_BUTTON, &DlgCanIfc::OnStartCan, this, IDC_CAN_START);
  Bind(wxEVT_BUTTON, &DlgCanIfc::OnStopCan, this, IDC_CAN_STOP);
}

int DlgCanIfc::DoModal(std::string& strInterface, std::string& strBaudrate) {
  m_strInterface = strInterface;
  m_strBaudrate = strBaudrate;
  const int result = DoModal();
  if (result == kIdOk) {
    strInterface = m_strInterface;
    strBaudrate = m_strBaudrate;
  }
  return result;
}

// A snapshot: nothing here is refreshed while the dialog is open.
bool DlgCanIfc::OnInitDialog() {
  std::vector<std::string> rates;
  for (int i = 0; i < g_CanList.GetBaudCount(); ++i) {
    std::string text;
    g_CanList.GetBaudText(i, text);
    rates.push_back(text);
  }
  m_cbBaudrate->Clear();
  for (const std::string& rate : rates) m_cbBaudrate->Append(ToWx(rate));
  const int selected = CanBaudSelection(rates, m_strBaudrate);
  if (selected >= 0) m_cbBaudrate->SetSelection(selected);

  // The logs are read under the CAN layer's lock: the worker writes them.
  FillInfoList(g_Measure.m_Can.GetInfoLog());

  if (CCanKvaserChannel* channel = g_Measure.m_pChannel) {
    channel->UpdateStatusText();
    m_strChanStatus = channel->m_strStatus;
    m_strErrorCount = StrFormat("Anzahl Fehler : %d", g_Measure.m_Can.m_ChanInfo[0].m_nErrCount.load());
  } else {
    m_strChanStatus = "Kanal INAKTIV";
    m_strErrorCount.clear();
  }
  m_strChanName = m_strInterface;
  FillErrorList(g_Measure.m_Can.GetErrorLog());

  SetItemText(IDC_CAN_STATUS, m_strChanStatus);
  SetItemText(IDC_CAN_NAME, m_strChanName);
  SetItemText(IDC_CAN_ERRCOUNT, m_strErrorCount);
  return true;
}

void DlgCanIfc::FillInfoList(const std::string& text) {
  m_lbInfo->Clear();
  for (const std::string& line : CanInfoLines(text)) m_lbInfo->Append(ToWx(line));
}

void DlgCanIfc::FillErrorList(const std::string& text) {
  m_lbError->Clear();
  for (const std::string& line : CanErrorLines(text)) m_lbError->Append(ToWx(line));
}

// Only the hidden OK button leads here.
void DlgCanIfc::OnOK() {
  m_strInterface = GetItemText(IDC_CAN_NAME);
  if (m_cbBaudrate->GetSelection() != wxNOT_FOUND) m_strBaudrate = FromWx(m_cbBaudrate->GetStringSelection());
  EndDialog(kIdOk);
}

// The result shows when the dialog is opened again; OpenCan records a failure.
void DlgCanIfc::OnStartCan(wxCommandEvent&) { g_Measure.OpenCan(); }

// Closing is offered only once the first channel has counted errors.
void DlgCanIfc::OnStopCan(wxCommandEvent&) {
  if (g_Measure.m_Can.m_ChanInfo[0].m_nErrCount.load() > 0) g_Measure.CloseCan();
}
