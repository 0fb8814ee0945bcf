/*
 * Drives CAN channels through the dynamically loaded Kvaser library. CanOpen loads the library,
 * queries the channel count and fills one record per channel with capabilities, serial number and
 * a generated name; it also lists that name globally and logs the details. After that,
 * StartChannel and StopChannel create and destroy one CCanKvaserChannel per record, looked up by
 * name, and CanClose stops workers, deletes channels and unloads the library. Until CanOpen
 * succeeds, nNumberOfChannels is 0, so every channel call fails its range or name check. The info
 * and error logs are guarded by m_csLog and trimmed to kLogLimit.
 */
#include "can/cankvaser.h"

#include <cstring>
#include <new>
#include <thread>

#include "can/canlibload.h"
#include "tools_source/strtools.h"

namespace {

// Appends one line and drops the oldest whole lines beyond the limit.
void AppendBounded(std::string& log, const std::string& line, std::size_t limit) {
  log += line;
  log += '\n';
  if (log.size() <= limit) return;
  std::size_t cut = log.size() - limit;
  // The search starts at cut-1 so that a newline exactly there keeps a whole line. Worked example
  // with limit 10: appending "cc" to "aaaa\nbbbb\n" gives 13 characters and cut=3. The newline at
  // index 4 moves cut to 5, leaving "bbbb\ncc\n".
  const std::size_t eol = log.find('\n', cut - 1);
  // Cut at a line end when there is one before the newest line; else mid-line.
  if (eol != std::string::npos && eol + 1 < log.size()) cut = eol + 1;
  log.erase(0, cut);
}

// Word w (0 = least significant) of an 8-byte version item.
int Word(std::uint64_t v, int w) { return static_cast<int>((v >> (16 * w)) & 0xFFFF); }

}  // namespace

// Records start without channel objects, threads or events. The channel count stays 0 until
// CanOpen succeeds.
CCanKvaser::CCanKvaser() : m_bLoaded(0), nNumberOfChannels(0), m_nDllVersion(0) {
  std::memset(m_szText, 0, sizeof m_szText);
  std::memset(m_szDriverName, 0, sizeof m_szDriverName);
  for (CanChannelInfo& rec : m_ChanInfo) {
    rec.ptCanKvaserChannel = nullptr;
    rec.m_pThread = nullptr;
    rec.m_hStopEvent = nullptr;
    rec.m_hCanEvent = nullptr;
    rec.m_hTxEvent = nullptr;
  }
  InitChannelRecords();
}

// The destructor runs the full CanClose sequence, so even an object that never opened tries to
// stop threads and unload the library.
CCanKvaser::~CCanKvaser() { CanClose(); }

LPCSTR CCanKvaser::GetStateText(int state) { return state == 1 ? "Loaded" : ""; }

// Kind 0 builds "Kvaser_<type>_<card+1>_<chan+1>" into the record's own m_szName.
// FindChannelByName later matches against that stored copy. With card number 0 and channel 1 on
// the card, the name ends "_1_2". An index out of range gives "--". Kind 1 writes "--" into the
// shared m_szText buffer; any other kind returns that buffer unchanged. The pointer refers to
// object storage that later calls overwrite.
LPCSTR CCanKvaser::GetChannelName(int index, int kind) {
  if (kind == 0) {
    if (index < 0 || index >= nNumberOfChannels) return "--";
    CanChannelInfo& rec = m_ChanInfo[index];
    const std::string name = StrFormat("Kvaser_%s_%d_%d", HwTypeName(static_cast<int>(rec.m_dwCardType)),
                                       static_cast<int>(rec.m_dwCardNumber) + 1,
                                       static_cast<int>(rec.m_dwChanNoOnCard) + 1);
    CopyFixedField(rec.m_szName, sizeof rec.m_szName, name.c_str());
    return rec.m_szName;
  }
  if (kind == 1) CopyFixedField(m_szText, sizeof m_szText, "--");
  return m_szText;
}

// Renumbers every record from 1 and clears all fields. It neither deletes channel objects nor
// stops workers, so ExitChannels must run before it, as Reinit does.
void CCanKvaser::InitChannelRecords() {
  for (int i = 0; i < kMaxCanChannels; ++i) {
    CanChannelInfo& rec = m_ChanInfo[i];
    rec.m_nChannel = i + 1;
    rec.m_dwChannelCap = 0;
    rec.m_dwCardType = 0;
    rec.m_dwCardNumber = 0;
    rec.m_dwChanNoOnCard = 0;
    rec.m_dwTransType = 0;
    rec.m_dwTransCap = 0;
    rec.m_dwCardSerialNo = 0;
    rec.m_dwTransSerialNo = 0;
    rec.m_bEnabled = 0;
    rec.m_bThreadRunning = 0;
    std::memset(rec.m_szName, 0, sizeof rec.m_szName);
    rec.m_nBitrate = 0;
    rec.m_nRxCount = 0;
    rec.m_nErrCount = 0;
    rec.m_nRxDropCount = 0;
    rec.m_nRxForeignCount = 0;
    rec.ptCanKvaserChannel = nullptr;
    rec.m_pThread = nullptr;
    rec.m_hStopEvent = nullptr;
    rec.m_hCanEvent = nullptr;
    rec.m_hTxEvent = nullptr;
  }
}

void CCanKvaser::ExitChannels() {
  for (int i = 0; i < kMaxCanChannels; ++i) {
    CanChannelInfo& rec = m_ChanInfo[i];
    // A channel is never deleted under a running worker.
    if (rec.m_pThread != nullptr) StopWorker(i);
    delete rec.ptCanKvaserChannel;
    rec.ptCanKvaserChannel = nullptr;
    rec.m_bEnabled = 0;
    rec.m_nBitrate = 0;
  }
}

// ------------------------------------------------------------------ logs

std::string CCanKvaser::GetInfoLog() const {
  // Both getters return copies taken under the lock. A caller's string therefore stays stable
  // while workers keep appending.
  std::lock_guard<std::mutex> lock(m_csLog);
  return m_strInfo;
}

std::string CCanKvaser::GetErrorLog() const {
  std::lock_guard<std::mutex> lock(m_csLog);
  return m_strError;
}

void CCanKvaser::AddInfo(const std::string& line) {
  std::lock_guard<std::mutex> lock(m_csLog);
  AppendBounded(m_strInfo, line, kLogLimit);
}

void CCanKvaser::AddError(const std::string& line) {
  std::lock_guard<std::mutex> lock(m_csLog);
  AppendBounded(m_strError, line, kLogLimit);
}

void CCanKvaser::ClearLogs() {
  std::lock_guard<std::mutex> lock(m_csLog);
  m_strInfo.clear();
  m_strError.clear();
}

// Keeps the text for GetLastErrorText and also logs it. ClearLogs leaves m_strLastError alone, so
// it may still hold a failure from an earlier call.
void CCanKvaser::Fail(const std::string& line) {
  m_strLastError = line;
  AddError(line);
}

int CCanKvaser::GetLastErrorText(std::string& out) {
  out = m_strLastError;
  return 0;
}

// ------------------------------------------------------------------ open and close

int CCanKvaser::CanOpen() {
  // Each open starts with empty logs, so the logs describe only the latest attempt.
  ClearLogs();

  const int loaded = LoadCanlib();
  if (loaded != 0) {
    // Results from -kCanlibProcCount to -1 are reported with the GetProcAddress wording and
    // number. Any other non-zero result is reported with the loader's error text.
    if (loaded >= -kCanlibProcCount && loaded <= -1) {
      Fail(StrFormat("Kvaser Treiber CanOpen - Dll <%s> nicht geladen - Fehler GetProcAddress Nr: %d", g_szCanlibPath,
                     loaded));
    } else {
      // The path is known only after a load: the file tried is named instead.
      Fail(StrFormat("Kvaser Treiber CanOpen - Dll <%s> nicht geladen - Fehler LoadLibrary: %s", GetCanlibFileName(),
                     GetCanlibLoadError()));
    }
    // -99 means the library was not loaded; the channel count is left as it was.
    return -99;
  }
  AddInfo(StrFormat("Kvaser Treiber CanOpen - Dll <%s> geladen OK", g_szCanlibPath));

  g_CanlibProcs.canInitializeLibrary();
  // Only the low 16 bits of canGetVersion are kept. A return of 0x12345 would be stored and logged
  // as 0x2345.
  const int version = g_CanlibProcs.canGetVersion() & 0xFFFF;
  AddInfo(StrFormat("Kvaser Treiber CanOpen - Dll Version: 0x%04X", static_cast<unsigned>(version)));
  CopyFixedField(m_szDriverName, sizeof m_szDriverName, "canlib32");
  m_nDllVersion = version;

  int count = 0;
  const int status = g_CanlibProcs.canGetNumberOfChannels(&count);
  // Both failures set the channel count to 0 and leave m_bLoaded unset: -2 when the query fails,
  // -3 when the count falls outside 0..kMaxCanChannels.
  if (status < 0) {
    nNumberOfChannels = 0;
    Fail(StrFormat("Kvaser Treiber CanOpen - Fehler canGetNumberOfChannels: %d", status));
    return -2;
  }
  if (count < 0 || count > kMaxCanChannels) {
    nNumberOfChannels = 0;
    Fail(StrFormat("Kvaser Treiber CanOpen - Fehler nNumberOfChannels:  %d  Range <0..%d>", count, kMaxCanChannels));
    return -3;
  }
  nNumberOfChannels = count;
  AddInfo(StrFormat("Kvaser Treiber CanOpen - Gefundene Kan\xE4le. %d", count));

  for (int i = 0; i < count; ++i) {
    CanChannelInfo& rec = m_ChanInfo[i];
    // Reads through a 32-bit temporary. The call's result is ignored, so an item the library does
    // not fill stays 0.
    const auto get32 = [i](int item, DWORD* out) {
      std::uint32_t v = 0;
      g_CanlibProcs.canGetChannelData(i, item, &v, sizeof v);
      *out = v;
    };
    const auto get64 = [i](int item) {
      std::uint64_t v = 0;
      g_CanlibProcs.canGetChannelData(i, item, &v, sizeof v);
      return v;
    };
    get32(canCHANNELDATA_CHANNEL_CAP, &rec.m_dwChannelCap);
    get32(canCHANNELDATA_TRANS_CAP, &rec.m_dwTransCap);
    get32(canCHANNELDATA_CARD_TYPE, &rec.m_dwCardType);
    get32(canCHANNELDATA_CARD_NUMBER, &rec.m_dwCardNumber);
    get32(canCHANNELDATA_CHAN_NO_ON_CARD, &rec.m_dwChanNoOnCard);
    get32(canCHANNELDATA_TRANS_TYPE, &rec.m_dwTransType);
    get32(canCHANNELDATA_TRANS_SERIAL_NO, &rec.m_dwTransSerialNo);
    rec.m_dwCardSerialNo = get64(canCHANNELDATA_CARD_SERIAL_NO);
    const std::uint64_t fw = get64(canCHANNELDATA_CARD_FIRMWARE_REV);
    const std::uint64_t hw = get64(canCHANNELDATA_CARD_HARDWARE_REV);
    const std::uint64_t dllFile = get64(canCHANNELDATA_DLL_FILE_VERSION);
    const std::uint64_t dllProd = get64(canCHANNELDATA_DLL_PRODUCT_VERSION);
    const std::uint64_t drvFile = get64(canCHANNELDATA_DRIVER_FILE_VERSION);
    const std::uint64_t drvProd = get64(canCHANNELDATA_DRIVER_PRODUCT_VERSION);
    // The buffers start zero-filled and the last byte is forced to zero. A text that fills all 80
    // bytes is still printed within the buffer.
    char mfg[80] = {};
    char device[80] = {};
    g_CanlibProcs.canGetChannelData(i, canCHANNELDATA_MFGNAME_ASCII, mfg, sizeof mfg);
    g_CanlibProcs.canGetChannelData(i, canCHANNELDATA_DEVDESCR_ASCII, device, sizeof device);
    mfg[sizeof mfg - 1] = '\0';
    device[sizeof device - 1] = '\0';

    GetChannelName(i, 0);
    AddInfo(StrFormat("Kvaser Treiber CanOpen - Kanalinfo - Chan=%d HwType=%s CardNo=%d ChanNo=%d TransTyp=%d SerNo=%llu",
                      i, HwTypeName(static_cast<int>(rec.m_dwCardType)), static_cast<int>(rec.m_dwCardNumber),
                      static_cast<int>(rec.m_dwChanNoOnCard), static_cast<int>(rec.m_dwTransType),
                      static_cast<unsigned long long>(rec.m_dwCardSerialNo)));
    // Versions print as 16-bit words, most significant first. A firmware value of
    // 0x0002000300040005 logs as 2.3.4.5. The hardware revision uses only the two low words, and
    // the DLL and driver versions use only the high ones.
    AddInfo(StrFormat("Kvaser Treiber CanOpen - Kanalinfo - Chan=%d FWRev=%d.%d.%d.%d HWRev=%d.%d "
                      "DllFileVer=%d.%d.%d DllProdVer=%d.%d DrvFileVer=%d.%d DrvProdVer=%d.%d",
                      i, Word(fw, 3), Word(fw, 2), Word(fw, 1), Word(fw, 0), Word(hw, 1), Word(hw, 0),
                      Word(dllFile, 3), Word(dllFile, 2), Word(dllFile, 1), Word(dllProd, 3), Word(dllProd, 2),
                      Word(drvFile, 3), Word(drvFile, 2), Word(drvProd, 3), Word(drvProd, 2)));
    AddInfo(StrFormat("Kvaser Treiber CanOpen - Kanalinfo - Chan=%d Mfg=%s Device=%s", i, mfg, device));
    g_CanList.Add(rec.m_szName, 1);
  }

  // Set only after every channel has been listed, so an early return leaves the object unloaded.
  m_bLoaded = 1;
  AddInfo("Kvaser Treiber CanOpen - OK");
  return 0;
}

int CCanKvaser::CanClose() {
  // Cleared first, then workers stop before channels are deleted and channels are deleted before
  // the library is unloaded. Workers never outlive the objects or functions they use.
  m_bLoaded = 0;
  AddInfo("Kvaser Treiber CanClose - Stop Threads");
  const int hung = StopThread();
  if (hung != 0) AddError(StrFormat("Kvaser Treiber CanClose - Fehler StopThread Nr: %d", hung));
  AddInfo("Kvaser Treiber CanClose - Exit Channels");
  ExitChannels();
  // The file name is taken before the unload, for the log lines that follow it.
  const std::string file = CanlibFileShown();
  const int freed = UnloadCanlib();
  // A non-zero unload result counts as success and returns 0; zero records a failure and returns
  // -2.
  if (freed != 0) {
    AddInfo(StrFormat("Kvaser Treiber CanClose - Dll <%s> entladen - OK", file.c_str()));
    return 0;
  }
  Fail(StrFormat("Kvaser Treiber CanClose - Dll <%s> nicht entladen - Fehler FreeLibrary Nr: %d", file.c_str(), freed));
  return -2;
}

// Drops all channels and resets the records, then runs a complete CanOpen, including clearing the
// logs and listing the channels again.
int CCanKvaser::Reinit() {
  ExitChannels();
  InitChannelRecords();
  return CanOpen();
}

// ------------------------------------------------------------------ channels

int CCanKvaser::FindChannelByName(LPCSTR name) {
  if (name == nullptr) return 0;
  for (int i = 0; i < nNumberOfChannels; ++i) {
    // Returns a 1-based channel number, or 0 when none matches. The comparison stops at the field
    // size, so a name filling the whole field still matches.
    if (std::strncmp(m_ChanInfo[i].m_szName, name, sizeof m_ChanInfo[i].m_szName) == 0) return i + 1;
  }
  return 0;
}

int CCanKvaser::RecordIndex(LPCSTR name) {
  // Returns a 0-based index. A null or empty name maps to record 0 instead of failing, and an
  // unknown name gives -1.
  if (name == nullptr || name[0] == '\0') return 0;
  return FindChannelByName(name) - 1;
}

int CCanKvaser::SetChannelBaud(int number, LPCSTR text) {
  if (number < 1 || number > nNumberOfChannels) return -1;
  if (text == nullptr || text[0] == '\0') return -2;
  const CanBitrate* match = nullptr;
  for (const CanBitrate& b : g_CanBitrates) {
    if (std::strcmp(b.text, text) == 0) {
      match = &b;
      break;
    }
  }
  if (match == nullptr) return -2;
  CanChannelInfo& rec = m_ChanInfo[number - 1];
  // A rate holds until StopChannel or ExitChannels resets it to 0. A second start with rate A
  // while rate B is set returns B.
  if (rec.m_nBitrate == 0 || rec.m_nBitrate == match->rate) {
    rec.m_nBitrate = match->rate;
    return 0;
  }
  return rec.m_nBitrate;
}

int CCanKvaser::SetChannelEnabled(int number, BYTE flag) {
  if (number < 1 || number > nNumberOfChannels) return -1;
  m_ChanInfo[number - 1].m_bEnabled = flag;
  return 0;
}

// Returns the record's 0-based index on success, or a negative code on failure. Because of
// RecordIndex, an empty name starts record 0.
int CCanKvaser::StartChannel(HWND window, LPCSTR name, LPCSTR bitrateText, int userValue) {
  if (nNumberOfChannels < 1) {
    Fail("Kein CAN Kanal vorhanden");
    return -1;
  }
  const int index = RecordIndex(name);
  if (index < 0) {
    Fail(StrFormat("Kvaser Treiber StartChannel - Kanal %s nicht vorhanden", name));
    return -1;
  }
  CanChannelInfo& rec = m_ChanInfo[index];
  // An already started channel returns its index at once; the bit rate and userValue given here
  // are not checked or applied.
  if (rec.m_bEnabled) return index;

  // The record counts as started, and keeps its bit rate, only once the start succeeded.
  const int formerRate = rec.m_nBitrate;
  if (SetChannelBaud(index + 1, bitrateText) != 0) {
    Fail(StrFormat("Kvaser Treiber StartChannel - Baudrate <%s> unterschiedlich f\xFCr Kanal <%s>",
                   bitrateText != nullptr ? bitrateText : "", name != nullptr ? name : ""));
    return -3;
  }
  // The nothrow form turns an allocation failure into -4 instead of an exception, after the former
  // bit rate is restored.
  auto* channel = new (std::nothrow) CCanKvaserChannel(this);
  if (channel == nullptr) {
    rec.m_nBitrate = formerRate;
    Fail(StrFormat("Kvaser Treiber StartChannel - Zeiger f\xFCr Kanal %d ist Null", index));
    return -4;
  }
  const int started = channel->CanStart(window, index, rec.m_nBitrate);
  if (started < 0) {
    // The reason is read before the delete, because it depends on the channel's open status.
    const std::string why = OpenFailureText(channel->m_nOpenStatus, rec.m_dwCardType);
    delete channel;  // leaves the bus and closes the handle
    rec.m_nBitrate = formerRate;
    std::string line = StrFormat("Kvaser Treiber StartChannel - CanStart Fehler=  %d - Stop", started);
    if (!why.empty()) line += " - " + why;
    Fail(line);
    return started;
  }
  // The user value, the pointer and the enabled flag are stored only after CanStart succeeds. A
  // failed start therefore leaves the record as it was.
  channel->m_nUserValue = userValue;
  rec.ptCanKvaserChannel = channel;
  rec.m_bEnabled = 1;
  return index;
}

int CCanKvaser::StopChannel(LPCSTR name) {
  const int index = RecordIndex(name);
  if (index < 0) {
    AddError(StrFormat("Kvaser Treiber StopChannel - Kanal %s nicht vorhanden", name));
    return -1;
  }
  CanChannelInfo& rec = m_ChanInfo[index];
  // -2 means the channel was not started, and -4 means it is enabled but has no object.
  if (!rec.m_bEnabled) return -2;
  if (rec.ptCanKvaserChannel == nullptr) return -4;
  // The worker stops before CanStop and the delete. The record is cleared even when CanStop
  // reports an error, and that error is returned.
  if (rec.m_pThread != nullptr) StopWorker(index);
  const int result = rec.ptCanKvaserChannel->CanStop();
  delete rec.ptCanKvaserChannel;
  rec.ptCanKvaserChannel = nullptr;
  rec.m_bEnabled = 0;
  rec.m_nBitrate = 0;
  return result;
}

int CCanKvaser::WriteByName(LPCSTR name, long id, const void* data, BYTE dlc, BYTE flags) {
  const int number = FindChannelByName(name);
  // Uses FindChannelByName directly, so unlike StartChannel an empty or unknown name gives -1.
  if (number == 0) return -1;
  CanChannelInfo& rec = m_ChanInfo[number - 1];
  if (!rec.m_bEnabled) return -2;
  if (rec.ptCanKvaserChannel == nullptr) return -4;
  return rec.ptCanKvaserChannel->Write(id, data, dlc, flags, 0);
}

// Returns nullptr for an unknown name and for a listed channel that has not been started.
CCanKvaserChannel* CCanKvaser::GetChannelByName(LPCSTR name) {
  const int number = FindChannelByName(name);
  return number == 0 ? nullptr : m_ChanInfo[number - 1].ptCanKvaserChannel;
}
