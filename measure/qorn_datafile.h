#pragma once
// The binary data file of one measurement channel: a 1036-byte header and one
// 8-byte record per value, little-endian, text fields Windows-1252 and
// NUL-padded. Every field is written byte by byte, so nothing depends on the
// packing of the structures below.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "measure/datafileio.h"
#include "platform/wintypes.h"
#include "tools_source/crctools.h"
#include "tools_source/recurringfault.h"
#include "tools_source/strtools.h"

class CFileWriter;
class CRecordWriter;

constexpr DWORD DATAFILE_HEADER_SIZE = 1036;
constexpr DWORD DATAFILE_RECORD_SIZE = 8;
constexpr WORD DATAFILE_TAG = 33;
constexpr WORD DATAFILE_VERSION = 6;

// Offsets inside the header.
constexpr DWORD DATAFILE_OFS_STARTTIME = 14;  // FILETIME and the seven start fields
constexpr DWORD DATAFILE_STARTBLOCK_SIZE = 36;
constexpr DWORD DATAFILE_OFS_INTERVAL = 50;
constexpr DWORD DATAFILE_OFS_CHANNELPARA = 54;
constexpr DWORD DATAFILE_OFS_USER = 318;

constexpr int CHANPARA_NAME_SIZE = 22;
constexpr int CHANPARA_UNIT_SIZE = 22;
constexpr int CHANPARA_COMMENT_SIZE = 80;
constexpr int DATAFILE_USER_SIZE = 30;
constexpr DWORD CHANPARA_SIZE = 228;
constexpr DWORD PLOTPARA_SIZE = 20;

// Channel parameters as stored at offset 54 (228 bytes in the file).
struct ChannelPara {
  char szName[CHANPARA_NAME_SIZE];
  DWORD nCode;
  BYTE reserved1[48];
  char szUnit[CHANPARA_UNIT_SIZE];
  char szComment[CHANPARA_COMMENT_SIZE];
  BYTE reserved2[20];
  double dParam[4];  // 0.0, 1.0, 0.0, R0
};

struct PlotPara {
  BYTE data[PLOTPARA_SIZE];
};

// Start of the measurement as stored in the header (local time).
struct DataFileStart {
  DWORD nYear, nMonth, nDay, nHour, nMinute, nSecond, nTenths;
};

class CDataFile : public CErrorString {
 public:
  CDataFile();
  CDataFile(const CDataFile&) = delete;
  virtual ~CDataFile();

  virtual CDataFile& operator=(const CDataFile& src);
  void Copy(const CDataFile& src);

  void Init();
  void SetDefaultParams();
  void SetName(LPCSTR text);
  void SetUnit(LPCSTR text);
  void SetComment(LPCSTR text);

  // 0, or -1 with the cause collected ("File Open: ...") and reported. Only a
  // regular file is opened; a pipe, device or folder at the path is refused
  // without waiting for it.
  int Open(LPCSTR path, BOOL bWrite, BOOL bRead, BOOL bText, BOOL bCreate, BOOL bNoTruncate);
  // Closes the file. One given to a record writer is closed by its writer
  // once everything given to it is on disk: until then it is closing
  // (IsClosing), and nothing here waits for that.
  void Close();
  // Closes the file and removes it from its path, when it is still the file
  // there: what a start that failed leaves behind.
  void Discard();

  // 0, or a negative code with a report line: WriteHeader -1 closed;
  // WriteStartTime -1 closed or no header, -2 no time; WriteRecord -1 closed,
  // -2 no header; each -3 when the file cannot be written (reported at the
  // first failure only; see HasWriteError). A file that is no longer the one
  // at its path (deleted or moved away with its folder) counts as not
  // writable: what went into it would be lost at the close. A record that
  // cannot be written whole is cut away again.
  //
  // With a record writer the header, and from then on the start time and the
  // records, go to the file's own writer thread, which reports a failure back
  // through TakeWriterFailure; the header then counts as written. A file that
  // the writer can give no thread fails here as a header that could not be
  // written (-3), and stays this object's to close. Without a writer
  // everything is written here, at once.
  int WriteHeader(CRecordWriter* pWriter = nullptr);
  int WriteStartTime(const SYSTEMTIME* pTime);
  int WriteRecord();

  // Takes a failure that the writer has met since: true when one came now
  // (reported, and shown through HasWriteError).
  BOOL TakeWriterFailure();
  // The file is being closed by its writer (see Close).
  BOOL IsClosing() const;
  // True once, when the file being closed is now closed: a failure of its
  // last writes is taken then (as TakeWriterFailure).
  BOOL TakeClosed();
  // Waits at most ms for the file being closed, then as TakeClosed; true
  // when no file is being closed any more.
  BOOL WaitClosed(int ms);
  // The program ends once its writer had its while to close the file (see
  // CRecordWriter::CloseAll): whatever is still to be told of the file goes
  // into the report file now, before the end's own line. A file that closed
  // has its last failure and its counted hangs told; one left to its writer
  // has its counted hangs told too, with the hang going on now (a write out
  // for the bound), and is this object's no more.
  void FinishAtEnd(std::int64_t nowMs, std::chrono::milliseconds bound);
  // The header went to the writer and could not be written: the file is gone.
  BYTE HasHeaderFailed() const { return m_bHeaderFailed; }
  // A write failure that the user has not been told of yet, once.
  BOOL TakeUntoldWriteError();
  // Whether the file's writer has had a write out for the bound or longer
  // (its disk does not answer), at nowMs of the program's monotonic clock.
  // TRUE when what the rows show of it changed now. A hang and its end have
  // their report lines; a disk that keeps answering late has them for its
  // first hang after an hour without one, and a count of the others once an
  // hour and when the file is closed. A write that fails ends the hang
  // without a line: its failure tells what became of it.
  BOOL UpdateWriteHung(std::int64_t nowMs, std::chrono::milliseconds bound);
  // The disk does not answer now; never after a write failure, which tells
  // what became of the writes.
  BYTE IsWriteHung() const { return m_nShownHang == kShownHung; }
  // The disk answers again, but did not a minute ago or less: it has not
  // yet kept pace for long.
  BYTE IsWriteLate() const { return m_nShownHang == kShownLate; }
  // How long a file whose disk answers again still shows as late.
  static constexpr std::int64_t kWriteLateShownMs = 60000;
  // Waits until what was given to the file's writer is on disk or has
  // failed; at once without a writer. Nothing of the cycle waits so: tests
  // order by it, and by whether something waits for the disk now.
  void WaitWritten() const;
  BOOL IsWritePending() const;

  // Reader of header versions 4, 5 and 6.
  int ReadHeader();
  int LoadData();
  int GetRecord(int index);
  void FreeData();
  DWORD GetLength();

  // A write, seek or flush has failed since the file was opened: nothing more
  // is written to it, so that no record lands at a wrong offset.
  BYTE HasWriteError() const { return m_bWriteError; }
  const std::string& GetWriteErrorText() const { return m_strWriteError; }
  // The whole records that the file kept after its write failure.
  DWORD GetRecordsKept() const { return m_nRecordsKept; }
  BYTE IsOpen() const { return m_bOpen; }
  BYTE IsHeaderWritten() const { return m_bHeaderWritten; }

  LPCSTR GetName() const { return m_ChannelPara.szName; }
  LPCSTR GetUnit() const { return m_ChannelPara.szUnit; }
  LPCSTR GetComment() const { return m_ChannelPara.szComment; }
  DWORD GetCode() const { return m_ChannelPara.nCode; }
  void SetCode(DWORD code) { m_ChannelPara.nCode = code; }
  double GetR0() const { return m_ChannelPara.dParam[3]; }
  void SetR0(double r0) { m_ChannelPara.dParam[3] = r0; }
  const ChannelPara& GetChannelPara() const { return m_ChannelPara; }
  DWORD GetMeaInvSec() const { return m_nMeaInvSec; }
  void SetMeaInvSec(DWORD sec) { m_nMeaInvSec = sec; }
  LPCSTR GetWrittenUserName() const { return m_szWrittenUser; }
  // The short name of the user who started the channel (at most 29 characters).
  void SetUserName(LPCSTR text) { CopyFixedField(m_szUserName, DATAFILE_USER_SIZE, text); }
  LPCSTR GetUserName() const { return m_szUserName; }
  // "%02d.%02d.%4d - %02d:%02d:%02d" of the start; empty before the first value.
  LPCSTR GetStartTimeText() const { return m_szStartText; }

  const SYSTEMTIME& GetStartTime() const { return m_StartTime; }
  const DataFileStart& GetStartFields() const { return m_Start; }
  std::uint64_t GetStartFileTime() const { return m_nStartFileTime; }
  DWORD GetFirstCounter() const { return m_nFirstCounter; }

  void SetRecord(DWORD time, float value) {
    m_nRecordTime = time;
    m_fRecordValue = value;
  }
  DWORD GetRecordTime() const { return m_nRecordTime; }
  float GetRecordValue() const { return m_fRecordValue; }

  // Reader results.
  WORD GetVersion() const { return m_wVersion; }
  DWORD GetDataOffset() const { return m_nDataOffset; }
  DWORD GetRecordSize() const { return m_nRecordSize; }
  WORD GetChannelCount() const { return m_wChannels; }
  DWORD GetRecordCount() const { return m_nRecords; }
  DWORD GetDataLength() const { return m_nDataLength; }
  DWORD GetReadTime() const { return m_nReadTime; }
  float GetReadValue() const { return m_fReadValue; }

 protected:
  // Reports the failure once and writes no more.
  int ApplyWriteFailure(const DataFileFailure& failure);
  // Hands the start block or a record to the writer, or writes it here.
  int WriteData(const BYTE* startBlock, const BYTE* record);
  void CloseFile();
  bool SeekTo(std::uint64_t pos);
  bool ReadAll(void* data, std::size_t len);
  // Shows the box and reports -1 for the given line.
  int ReadFailed(int line, const char* box);
  // The header behind its first 12 bytes: one function a header version.
  int ReadBody();
  int ReadBodyV4();
  int ReadBodyV5();
  int ReadBodyV6();
  int ReadChannelSetup();
  int ReadFirstRecord();
  // The start time and its text from the start FILETIME.
  void TakeStartFileTime();

  BYTE m_bOpen;
  BYTE m_bHeaderWritten;
  std::unique_ptr<BYTE[]> m_pData;
  int m_nOpenCause;
  int m_nOpenOsError;
  DWORD m_nFlushCount;
  DWORD m_nFlushInterval;
  DWORD m_nTimeSize;
  DWORD m_nValueSize;
  DWORD m_nDataOffset;
  DWORD m_nRecordSize;
  WORD m_wTag;
  WORD m_wVersion;
  std::uint64_t m_nStartTimePos;
  WORD m_wChannels;
  DWORD m_nRecords;
  DWORD m_nDataLength;
  DataFileStart m_Start;
  DWORD m_nReadTime;
  float m_fReadValue;
  BYTE m_V5Block[20];
  DataFileRef m_File;     // the open file: descriptor, path on disk and identity, taken at the open
  std::string m_strPath;  // the path as given, for the texts
  char m_szWrittenUser[DATAFILE_USER_SIZE];
  PlotPara m_PlotPara;
  DWORD m_nMeaInvSec;
  std::uint64_t m_nStartFileTime;
  DWORD m_nFirstCounter;
  char m_szUserName[DATAFILE_USER_SIZE];
  ChannelPara m_ChannelPara;
  SYSTEMTIME m_StartTime;
  char m_szStartText[40];
  float m_fRecordValue;
  DWORD m_nRecordTime;
  BYTE m_bWriteError;
  std::string m_strWriteError;
  DWORD m_nRecordsKept;
  BYTE m_bWriteErrorUntold;
  BYTE m_bHeaderFailed;
  enum : BYTE { kShownAnswers = 0, kShownHung = 1, kShownLate = 2 };
  // Reports what the hang watch has to tell.
  void ReportHangNews(const std::vector<CRecurringOutage::News>& news);
  // What the rows show of the hangs now; TRUE when it changed.
  BOOL ShowHangs(std::int64_t nowMs);
  // Takes a look at the writer: the writes it did since the last look go to
  // the hang watch; when the write under way began (none without one).
  std::optional<std::int64_t> LookAtWriter(std::vector<CRecurringOutage::News>* news);
  BYTE m_nShownHang;         // kShown...
  CRecurringOutage m_Hangs;  // the writer's hangs, for the report file
  std::int64_t m_nHungBoundMs;  // the hang bound of the last look; until one, no write is a hang
  BYTE m_bCopyClosing;  // a copy shows the closing of its original
  std::shared_ptr<CFileWriter> m_pWriter;  // from the header on, until the file is closed
};
