#pragma once
// One measurement channel: settings, start settings, run state, latest values
// with minimum and maximum, and (through CDataFile) its data file.

#include <memory>
#include <string>

#include "measure/qorn_datafile.h"
#include "platform/wintypes.h"

class CIniDocument;
class CRecordWriter;

// What a channel needs of the controller that owns its list. The measurement
// controller implements it; channels and lists only hold a plain pointer.
class CMeasChanOwner {
 public:
  // The temperature recorded when a reading cannot be converted.
  virtual double GetErrorValue() const = 0;
  // Where the running channels' records are written; nullptr: each channel
  // writes its own at once.
  virtual CRecordWriter* GetRecordWriter() { return nullptr; }

 protected:
  ~CMeasChanOwner() = default;
};

// The data ids by which the channel tables ask a channel for its texts.
enum ChanColumnId {
  CHANCOL_NAME = 1,
  CHANCOL_ONOFF = 2,
  CHANCOL_STATUS = 3,
  CHANCOL_TEMP = 4,
  CHANCOL_MIN = 5,
  CHANCOL_MAX = 6,
  CHANCOL_SPAN = 7,
  CHANCOL_RAW = 8,
  CHANCOL_USER = 9,
  CHANCOL_COUNT = 10,
  CHANCOL_COMMENT = 11,
  CHANCOL_STARTTIME = 12,
  CHANCOL_FILENAME = 13,
  CHANCOL_DATADIR = 14,
  CHANCOL_ACTION = 15,
  CHANCOL_ENABLED = 16,
  CHANCOL_R0 = 17,
};

// The error value when no controller is known.
constexpr double MEASCHAN_DEFAULT_ERROR_VALUE = -99.99;
// A read of the "Pt100" key takes one character less.
constexpr int MEASCHAN_R0_TEXT_SIZE = 100;

class CMeasChan : public CDataFile {
 public:
  CMeasChan(CMeasChanOwner* pOwner, int index);
  CMeasChan(const CMeasChan& src);
  ~CMeasChan() override;

  using CDataFile::operator=;  // the data-file part only
  CMeasChan& operator=(const CMeasChan& src);
  void Copy(const CMeasChan& src);
  void Init();

  // Configuration file section of the channel: 0; -1 no file, -4 no valid "Code"
  // (ReadConfig); -1 no file or section, -2 a key could not be written (WriteConfig).
  int ReadConfig(LPCSTR file, LPCSTR section);
  int WriteConfig(LPCSTR file, LPCSTR section);
  // The same on a file read before / written after, as the controller does.
  int ReadConfig(const CIniDocument& doc, LPCSTR section);
  int WriteConfig(CIniDocument& doc, LPCSTR section);

  // 0 started; -1 refused or failed (the user has been told, and the report
  // file when the program refused; the channel is off, its row as it was at
  // KeepRowBeforeStart). Refused while the file of the last run is still
  // being closed, and on a file that a writer still holds.
  int Start(DWORD intervalSec);
  // Keeps what the row shows (names, values, start time, count), before a
  // start's names are given (the start/stop dialog's OK): a start that is
  // refused or fails goes back to it. A start that is taken keeps it apart
  // until it is started again, so that its undo goes back to it whatever
  // the user does meanwhile (see SwitchOffFailedStart). Without it such a
  // start only forgets a file that is not there. Nothing for a running
  // channel, which this OK does not start.
  void KeepRowBeforeStart();
  // Never waits for the disk: the channel is off at once, and shows that it
  // is being stopped until its file is closed (the cycle sees to that).
  int Stop();
  // The box of a start whose header could not be written.
  std::string HeaderFailureMessage() const;
  // A start whose header could not be written (its writer found out after
  // Start returned) is undone as a refused one: the row goes back to what it
  // was at that start's KeepRowBeforeStart. TRUE when the channel is to be
  // stopped for it (the controller's start and stop does it; the stop puts
  // the row back, whatever values came meanwhile); FALSE when the user
  // stopped it already (the row is back now) and for any other write failure.
  BOOL SwitchOffFailedStart();
  BOOL UpdateChangePending();
  BOOL IsToStart() const { return m_bOn && !m_bRunning; }
  BOOL IsToStop() const { return m_bRunning && !m_bOn; }

  // The controller's distribution step for one value of this channel's input:
  // counter and record time, the start time at the first value, the count,
  // the resistance (raw in 1/100 ohm) and ProcessValue. Returns 1 when the
  // start time was taken now (the controller raises its start-time flag), 0
  // otherwise; a start time that cannot be written shows through HasWriteError.
  int TakeValue(DWORD counter, DWORD intervalSec, WORD raw);
  // The controller's record step: writes the pending record (or hands it to
  // the record writer) and clears the new-value flag. 0 when written or
  // nothing pending; -3 when the file cannot be written (reported once; the
  // channel writes no more and shows it).
  int WriteNewRecord();
  void ProcessValue();

  void SetOn(int on);
  // The requested state alone, without taking the active user's settings.
  void SetOnFlag(BOOL on) { m_bOn = on != 0; }
  void SetDataFilePath(LPCSTR text);
  void SetDataFileName(LPCSTR text);
  void SetDataDir(LPCSTR text);
  void SetNameFormat(LPCSTR text);
  void SetIndex(int index) { m_nIndex = index; }
  int GetIndex() const { return m_nIndex; }
  void SetOwner(CMeasChanOwner* pOwner) { m_pOwner = pOwner; }
  CMeasChanOwner* GetOwner() const { return m_pOwner; }
  void SetMarked(int mark) { m_bMarked = mark != 0; }
  BOOL IsMarked() const { return m_bMarked; }
  BOOL IsOn() const { return m_bOn; }
  BOOL IsRunning() const { return m_bRunning; }
  void SetEnabled(BOOL enabled) { m_bEnabled = enabled != 0; }
  BOOL IsEnabled() const { return m_bEnabled; }
  void SetOverwriteOk(BOOL ok) { m_bOverwriteOk = ok != 0; }
  BOOL IsOverwriteOk() const { return m_bOverwriteOk; }
  void SetFirstValue() { m_bFirstValue = 1; }
  BOOL HasNewValue() const { return m_bNewValue; }
  BOOL IsStartTimePending() const { return m_nStartTimePending != 0; }
  DWORD GetLastCounter() const { return m_nLastCounter; }
  DWORD GetCountSinceStart() const { return m_nCountSinceStart; }
  double GetTemp() const { return m_dTemp; }
  double GetMin() const { return m_dMin; }
  double GetMax() const { return m_dMax; }
  float GetRaw() const { return m_fRaw; }
  void SetRaw(float ohm) { m_fRaw = ohm; }

  LPCSTR GetName() const { return CDataFile::GetName(); }
  LPCSTR GetComment() const { return CDataFile::GetComment(); }
  LPCSTR GetDataDir() const { return m_szDataDir; }
  LPCSTR GetDataFileName() const { return m_szDataFileName; }
  LPCSTR GetDataFilePath() const { return m_szDataFilePath; }
  LPCSTR GetNameFormat() const { return m_szNameFormat; }

  BOOL HasValues() const { return static_cast<int>(m_nCountSinceStart) > 0; }
  // Number texts, valid until the next text getter on this channel.
  LPCSTR GetTempText();
  LPCSTR GetMinText();
  LPCSTR GetMaxText();
  LPCSTR GetSpanText();
  LPCSTR GetRawText();
  LPCSTR GetCountText();

  // The run state as the rows show it; running: the text while all is well.
  LPCSTR RunStateText(LPCSTR running) const;
  // The text of a table column (ChanColumnId); "" for an unknown id.
  LPCSTR GetColumnText(int id);
  // Writes an edited cell back (ids 1, 11, 13, 15, 16, 17); FALSE for other
  // ids and for an R0 that IsR0Storable refuses (R0 stays as it was).
  BOOL SetColumnText(int id, LPCSTR text);

  // An R0 is taken only when the text the configuration file gets for it
  // ("%f") reads back as the same value: finite, at most six decimals, and
  // no longer than a read of the key takes.
  static bool IsR0Storable(double r0);

  int BuildFileName();
  static int LookupFormatCode(LPCSTR code);
  static void FormatField(std::string& out, int code, int width, int number, LPCSTR comment, LPCSTR name,
                          const SYSTEMTIME* pTime);
  // Makes a name safe as one entry of the data directory ("/", the wildcards
  // "*" and "?" and control characters become "_", and so do the names "."
  // and "..").
  static void MakeSafeFileName(std::string& name);

 private:
  LPCSTR NumberText(double value);
  // Empties path and name when no file is at the path.
  void ForgetMissingDataFile();
  // Puts a row kept by KeepRowBeforeStart back and lets it go; without one,
  // only forgets a file that is not there.
  void RestoreRow(std::unique_ptr<CMeasChan>& kept);
  // Tells the user and the report file (the refusal's source line); -1.
  int RefuseStart(int line, const std::string& text);
  double ErrorValue() const;

  std::string m_strText;  // holds any number whole
  double m_dSpan;
  char m_szDataFilePath[MAX_PATH];
  char m_szDataDir[MAX_PATH];
  char m_szDataFileName[MAX_PATH];
  char m_szNameFormat[MAX_PATH];
  float m_fRaw;
  double m_dMin;
  double m_dMax;
  double m_dTemp;
  int m_nIndex;
  BYTE m_bEnabled;
  BYTE m_bRunning;
  BYTE m_bMarked;
  BYTE m_bChangePending;
  BYTE m_bNewValue;
  BYTE m_bOn;
  CMeasChanOwner* m_pOwner;
  BYTE m_bFirstValue;
  DWORD m_nCountSinceStart;
  DWORD m_nStartTimePending;
  DWORD m_nLastCounter;
  BYTE m_bOverwriteOk;
  // The rows as they were at KeepRowBeforeStart: copies, never open, the
  // channel's own (copies do not take them). The one of the OK now, and the
  // one of the last start taken, which its header's failure brings back.
  std::unique_ptr<CMeasChan> m_rowBeforeStart;
  std::unique_ptr<CMeasChan> m_rowBeforeUnconfirmedStart;
};
