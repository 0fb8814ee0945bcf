#pragma once
// "Setup der Messkanäle": name, "Aktiv" and R0 of every channel in the
// channel table, on a working copy of the controller's channels. Only an
// administrator, and only while nothing measures, may confirm: OK takes the
// edits into the controller's list and the configuration file.

#include <memory>
#include <string>

#include "grid/templatedlg.h"
#include "measure/qorn_measchanlist.h"

class CGridResultChan;

// The lock state, decided once when the dialog opens.
struct MeasChanLock {
  const char* text;
  bool okEnabled;
};
MeasChanLock MeasChanLockState(bool admin, bool measuring);

// Takes name, enabled flag and R0 of every position present in both lists
// from the edited copy into the target; nothing else changes.
void TakeChannelSetup(CMeasChanList& target, const CMeasChanList& edited);

class CDlgMeasChan : public CTemplateDialog {
 public:
  explicit CDlgMeasChan(wxWindow* parent);
  ~CDlgMeasChan() override;

  CGridResultChan* GetGrid() const { return m_pGrid.get(); }
  CMeasChanList& GetListCopy() { return m_listCopy; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::string m_strLockState;
  bool m_bUnlocked = false;
  CMeasChanList m_listCopy;
  std::unique_ptr<CGridResultChan> m_pGrid;
};
