/*
 * Keeps the channels as owned objects in a vector, addressed by position from 1, while Renumber
 * gives each one the 0-based index p-1 and the list's owner. Marks, set by MarkByFilter or
 * directly on a channel, are what NextMarked, CountMarked and DeleteMarked work on.
 * BuildDataFilePaths fills the paths of channels to be started, and CheckDuplicateFiles and
 * ConfirmOverwrite read those paths. StartStopChannels then acts on each channel whose
 * UpdateChangePending says so.
 */
#include "measure/qorn_measchanlist.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "measure/recordwriter.h"
#include "platform/cp1252.h"
#include "platform/fspath.h"
#include "platform/msgbox.h"
#include "settings/user.h"
#include "tools_source/filetools.h"
#include "tools_source/strtools.h"

namespace {

// Printf formats that get the data file path; the split literal keeps the hex escape from taking
// the letters that follow it.
const char kMsgDuplicate[] = "Datenfile <%s> mehrfach in Liste vorhanden - Bitte korrigieren!";
const char kMsgStillWritten[] = "Datenfile <%s> wird noch geschrieben - Bitte korrigieren!";
const char kMsgExists[] =
    "Datenfile <%s> existiert bereits ! \xDC"
    "berschreiben ?";

}  // namespace

// The owner starts as null, so channels only get an owner from Renumber after SetOwner.
CMeasChanList::CMeasChanList() { ResetCounters(); }

CMeasChanList::~CMeasChanList() { DeleteAll(); }

void CMeasChanList::ResetCounters() {
  m_nIterator = 0;
  m_pOwner = nullptr;
  m_nRunning = 0;
}

// For example, GetAt(3) is element 2, and GetAt(0) or GetAt(GetCount()+1) is null.
CMeasChan* CMeasChanList::GetAt(int position) const {
  if (position < 1 || position > GetCount()) return nullptr;
  return m_Channels[static_cast<size_t>(position - 1)].get();
}

// No Renumber here: the channel keeps the given owner and index, and the returned count is its
// position.
int CMeasChanList::AddNew(CMeasChanOwner* pOwner, int index) {
  m_Channels.push_back(std::make_unique<CMeasChan>(pOwner, index));
  return GetCount();
}

// Renumber replaces the owner and index the copy took from its source: the copy gets index
// GetCount()-1 and this list's owner.
int CMeasChanList::AddCopy(const CMeasChan* pChan) {
  if (pChan == nullptr) return GetCount();
  m_Channels.push_back(std::make_unique<CMeasChan>(*pChan));
  Renumber();
  return GetCount();
}

void CMeasChanList::Copy(const CMeasChanList& src) {
  if (this == &src) return;
  // Missing positions are first filled by AddCopy, then every position is assigned from the
  // source, so the fresh copies are assigned as well.
  for (int p = 1; p <= src.GetCount(); ++p) {
    if (p > GetCount()) AddCopy(src.GetAt(p));
    *GetAt(p) = *src.GetAt(p);
  }
  // Clearing the marks after the assignments means only the surplus is deleted: with 5 channels
  // here and 3 in src, positions 4 and 5 are marked and removed.
  UnmarkAll();
  for (int p = src.GetCount() + 1; p <= GetCount(); ++p) GetAt(p)->SetMarked(1);
  DeleteMarked();
  // The source's owner first, so that renumbering does not take the copied
  // channels away from their controller.
  m_pOwner = src.m_pOwner;
  Renumber();
  m_nIterator = src.m_nIterator;
  m_nRunning = src.m_nRunning;
}

void CMeasChanList::CopyFileNames(const CMeasChanList& src) {
  if (this == &src) return;
  // Only the positions both lists have; a longer list keeps its extra channels unchanged.
  const int count = GetCount() < src.GetCount() ? GetCount() : src.GetCount();
  for (int p = 1; p <= count; ++p) {
    CMeasChan* dst = GetAt(p);
    const CMeasChan* from = src.GetAt(p);
    // Before the names are overwritten, so a refused or failed start can go back to what the row
    // showed.
    dst->KeepRowBeforeStart();
    dst->SetDataDir(from->GetDataDir());
    dst->SetDataFileName(from->GetDataFileName());
    dst->SetDataFilePath(from->GetDataFilePath());
    dst->SetNameFormat(from->GetNameFormat());
    dst->SetComment(from->GetComment());
    dst->SetOverwriteOk(from->IsOverwriteOk());
    // A plain flag: SetOn would build the name anew from the format.
    dst->SetOnFlag(from->IsOn());
  }
  Renumber();
}

void CMeasChanList::Renumber() {
  for (int i = 0; i < GetCount(); ++i) {
    m_Channels[static_cast<size_t>(i)]->SetIndex(i);
    m_Channels[static_cast<size_t>(i)]->SetOwner(m_pOwner);
  }
}

int CMeasChanList::DeleteAll() {
  m_Channels.clear();
  m_nIterator = 0;
  return 0;
}

// Erase returns the next element, so no channel is skipped after a removal; the returned value is
// the remaining count.
int CMeasChanList::DeleteMarked() {
  for (auto it = m_Channels.begin(); it != m_Channels.end();) {
    if ((*it)->IsMarked()) {
      it = m_Channels.erase(it);
    } else {
      ++it;
    }
  }
  UnmarkAll();
  return GetCount();
}

int CMeasChanList::MarkByFilter(int mask) {
  // With a zero mask nothing is marked and the count is returned; otherwise 0.
  if (mask == 0) return GetCount();
  const std::string active = g_UserList.GetActiveUserName();
  for (const auto& chan : m_Channels) {
    int bits = 0;
    if (chan->IsEnabled()) bits |= MARK_ENABLED;
    bits |= chan->IsRunning() ? MARK_RUNNING : MARK_STOPPED;
    bits |= active == chan->GetUserName() ? MARK_OWN_USER : MARK_OTHER_USER;
    // Every bit of the mask must be set: mask 5 (enabled and running) marks enabled running
    // channels of any user, and mask 6 marks none, since a channel is either running or stopped.
    // Earlier marks are not cleared.
    if ((bits & mask) == mask) chan->SetMarked(1);
  }
  return 0;
}

int CMeasChanList::UnmarkAll() {
  for (const auto& chan : m_Channels) chan->SetMarked(0);
  return GetCount();
}

int CMeasChanList::CountMarked() const {
  int n = 0;
  for (const auto& chan : m_Channels) n += chan->IsMarked() ? 1 : 0;
  return n;
}

int CMeasChanList::CountMarkedSkipEmpty() const { return CountMarked(); }

CMeasChan* CMeasChanList::NextMarked(BOOL bRestart) {
  // Restart begins at position 1; otherwise the search continues after the last channel returned.
  // Once null is returned the iterator sits at GetCount(), and further calls without restart keep
  // returning null.
  m_nIterator = bRestart ? 0 : m_nIterator + 1;
  if (m_nIterator < 0) m_nIterator = 0;
  for (; m_nIterator < GetCount(); ++m_nIterator) {
    CMeasChan* chan = m_Channels[static_cast<size_t>(m_nIterator)].get();
    if (chan->IsMarked()) return chan;
  }
  return nullptr;
}

int CMeasChanList::CountRunning() {
  int n = 0;
  for (const auto& chan : m_Channels) n += chan->IsRunning() ? 1 : 0;
  // The cached count that GetRunningCount returns.
  m_nRunning = n;
  return n;
}

int CMeasChanList::CountToStart() const {
  int n = 0;
  for (const auto& chan : m_Channels) n += chan->IsToStart() ? 1 : 0;
  return n;
}

int CMeasChanList::StartStopChannels(DWORD intervalSec) {
  for (const auto& chan : m_Channels) {
    if (!chan->UpdateChangePending()) continue;
    // A refused or failed start has told the user and leaves the channel off.
    if (chan->IsOn()) {
      chan->Start(intervalSec);
    } else {
      chan->Stop();
    }
  }
  return CountRunning();
}

int CMeasChanList::SwitchAllOff() {
  for (const auto& chan : m_Channels) chan->SetOn(0);
  return GetCount();
}

int CMeasChanList::BuildDataFilePaths() {
  for (const auto& chan : m_Channels) {
    if (!chan->IsToStart()) continue;
    // Without a name the path stays empty (a bare folder is no data file), and
    // the start tells the user that the name is missing.
    char path[MAX_PATH] = {};
    if (*chan->GetDataFileName() != 0) BuildPath(chan->GetDataDir(), chan->GetDataFileName(), "", path, MAX_PATH);
    chan->SetDataFilePath(path);
  }
  return 0;
}

int CMeasChanList::CheckDuplicateFiles(BOOL /*bUnused*/) {
  for (int p = 1; p <= GetCount(); ++p) {
    CMeasChan* chan = GetAt(p);
    // Only channels whose change is pending and which are switched on; the first problem found
    // ends the check with 1, and later channels are not looked at.
    if (!chan->UpdateChangePending() || !chan->IsOn()) continue;
    if (FindDataFile(chan->GetDataFilePath(), p) > 0) {
      AfxMessageBox(StrFormat(kMsgDuplicate, chan->GetDataFilePath()).c_str(), MB_OK | MB_ICONEXCLAMATION);
      return 1;
    }
    // A file whose writer has not closed it yet (a stopped channel's on a slow
    // disk) is in use too, under whatever name: named before the question to
    // overwrite it, which could only end in a refused start.
    CRecordWriter* writer = chan->GetOwner() != nullptr ? chan->GetOwner()->GetRecordWriter() : nullptr;
    if (writer != nullptr && writer->HoldsFileAt(ToSystemPath(chan->GetDataFilePath()))) {
      AfxMessageBox(StrFormat(kMsgStillWritten, chan->GetDataFilePath()).c_str(), MB_OK | MB_ICONEXCLAMATION);
      return 1;
    }
  }
  return 0;
}

int CMeasChanList::FindDataFile(LPCSTR path, int skipPosition) const {
  if (path == nullptr) return -1;
  // A channel without a path shares no file with anyone.
  if (*path == 0) return 0;
  // skipPosition excludes the channel itself, so a match is always another position.
  for (int p = 1; p <= GetCount(); ++p) {
    if (p == skipPosition) continue;
    if (EqualNoCaseCp1252(path, GetAt(p)->GetDataFilePath())) return p;
  }
  return 0;
}

int CMeasChanList::ConfirmOverwrite() {
  for (const auto& chan : m_Channels) {
    // The flag is cleared as each channel is reached; after a refusal the channels not yet reached
    // keep their previous flag.
    chan->SetOverwriteOk(FALSE);
    if (!chan->IsToStart() || !PathExists(chan->GetDataFilePath())) continue;
    if (AfxMessageBox(StrFormat(kMsgExists, chan->GetDataFilePath()).c_str(), MB_YESNO | MB_ICONQUESTION) !=
        IDYES) {
      return 1;
    }
    chan->SetOverwriteOk(TRUE);
  }
  return 0;
}

void CMeasChanList::ResetMinMax() {
  // Each channel's next value is flagged as its first.
  for (const auto& chan : m_Channels) chan->SetFirstValue();
}
