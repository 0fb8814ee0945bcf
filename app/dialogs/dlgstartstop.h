#pragma once
// "Kanäle starten und stoppen": the active user's name, data directory and
// name format, and the channel table on a working copy of the controller's
// channels, where the user ticks the channels to run. OK builds the data-file
// paths, refuses a file used twice, asks before overwriting, and only then
// copies the start settings back; the caller then starts and stops.

#include <memory>
#include <string>

#include "grid/templatedlg.h"
#include "measure/qorn_measchanlist.h"

class CGridResultChan;
class CUserItem;

class CDlgStartStop : public CTemplateDialog {
 public:
  explicit CDlgStartStop(wxWindow* parent);
  ~CDlgStartStop() override;

  CGridResultChan* GetGrid() const { return m_pGrid.get(); }
  CMeasChanList& GetListCopy() { return m_listCopy; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  BOOL m_bFileNameLocked = FALSE;
  std::string m_strNameFormat;
  std::string m_strDataDir;
  std::string m_strUserName;
  CUserItem* m_pActiveUser = nullptr;
  // The table shows channels of the copy: the copy outlives it.
  CMeasChanList m_listCopy;
  std::unique_ptr<CGridResultChan> m_pGrid;
};
