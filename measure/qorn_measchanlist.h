#pragma once
// The owning list of the measurement channels: positions from 1, marks for the
// channel tables, copies for the dialogs, and the start and stop of channels.

#include <memory>
#include <vector>

#include "measure/qorn_measchan.h"
#include "platform/wintypes.h"
#include "tools_source/crctools.h"

// Marks by which the channel tables select their rows.
constexpr int MARK_ENABLED = 1;
constexpr int MARK_STOPPED = 2;
constexpr int MARK_RUNNING = 4;
constexpr int MARK_OWN_USER = 8;
constexpr int MARK_OTHER_USER = 16;

class CMeasChanList : public CErrorString {
 public:
  CMeasChanList();
  CMeasChanList(const CMeasChanList&) = delete;
  CMeasChanList& operator=(const CMeasChanList&) = delete;
  ~CMeasChanList();

  void ResetCounters();
  void SetOwner(CMeasChanOwner* pOwner) { m_pOwner = pOwner; }
  CMeasChanOwner* GetOwner() const { return m_pOwner; }
  int GetCount() const { return static_cast<int>(m_Channels.size()); }
  // Position from 1; null outside 1 to GetCount().
  CMeasChan* GetAt(int position) const;

  int AddNew(CMeasChanOwner* pOwner, int index);
  int AddCopy(const CMeasChan* pChan);
  void Copy(const CMeasChanList& src);
  // The start settings of the dialog's copy; each channel keeps the names its
  // row showed, for a start that does not run.
  void CopyFileNames(const CMeasChanList& src);
  void Renumber();
  int DeleteAll();
  int DeleteMarked();

  int MarkByFilter(int mask);
  int UnmarkAll();
  int CountMarked() const;
  int CountMarkedSkipEmpty() const;
  CMeasChan* NextMarked(BOOL bRestart);

  int CountRunning();
  int GetRunningCount() const { return m_nRunning; }
  int CountToStart() const;
  // Starts the channels switched on and stops those switched off; the number running afterwards.
  int StartStopChannels(DWORD intervalSec);
  int SwitchAllOff();

  int BuildDataFilePaths();
  // 1 after telling the user of a data file used twice, or of one that a
  // writer still holds; else 0.
  int CheckDuplicateFiles(BOOL bUnused = FALSE);
  // Position from 1 of another channel with that path (case-insensitive), 0 when
  // none or the path is empty, -1 for a null path.
  int FindDataFile(LPCSTR path, int skipPosition) const;
  // 1 when the user refuses to overwrite an existing file, else 0.
  int ConfirmOverwrite();
  void ResetMinMax();

 private:
  std::vector<std::unique_ptr<CMeasChan>> m_Channels;
  int m_nIterator;
  CMeasChanOwner* m_pOwner;
  int m_nRunning;
};
