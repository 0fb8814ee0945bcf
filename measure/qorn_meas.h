#pragma once
// The measurement controller: holds the measurement setup and the channels of
// the configuration file, runs the module protocol over its request sequencer,
// keeps the value block of the last value set and reads the module's EEPROM
// image block by block.

#include <functional>
#include <memory>
#include <string>

#include "can/canfifo.h"
#include "measure/cmdsequencer.h"
#include "measure/eeprom.h"
#include "measure/modproto.h"
#include "measure/qorn_measchanlist.h"
#include "platform/wintypes.h"
#include "tools_source/crctools.h"

// Module inputs, numbered 1..MEAS_INPUTS.
constexpr int MEAS_INPUTS = 6;

// The measuring interval that the module can take (it receives one byte).
constexpr int MEAS_INTERVAL_MIN = 1;
constexpr int MEAS_INTERVAL_MAX = 255;
// Channel sections read from the configuration file at most.
constexpr int MEAS_MAX_CHANNELS = 200;

class CMeasure : public CErrorString, public CMeasChanOwner {
 public:
  // Where request frames go; the CAN connection installs the push into the
  // open channel's transmit FIFO. Without a sink a frame is dropped, and its
  // request times out like an unanswered one.
  using SendSink = std::function<void(const CanMsg&)>;

  CMeasure();
  virtual ~CMeasure();
  CMeasure(const CMeasure&) = delete;
  CMeasure& operator=(const CMeasure&) = delete;

  void SetDefaults();

  // Configuration file. ReadConfig: 0 read; -1 no path; -2 file not found;
  // -3 interval missing or out of range, or no channel. WriteConfig (into
  // m_szConfigFile): 0 written; -1 no path or a channel missing; -2 a key
  // could not be written (the others are). Failures of a read are collected
  // as texts.
  int ReadConfig(LPCSTR path);
  int WriteConfig();
  // The path WriteConfig writes to (at most MAX_PATH - 1 characters taken).
  void SetConfigFile(LPCSTR path);
  LPCSTR GetConfigFile() const { return m_szConfigFile; }
  // The text of the last configuration error.
  const std::string& GetMessageText() const { return m_strMessage; }

  // Autosave: minutes and a countdown in seconds.
  void SetAutosaveInterval(int minutes);
  // 1 when the countdown, one second a call, reaches 0 (it then restarts);
  // else 0, also while the countdown is 0.
  int AutosaveTick();

  // CMeasChanOwner: the temperature recorded when a conversion fails.
  double GetErrorValue() const override { return m_dErrorValue; }

  // Sending.
  void SetSendSink(SendSink sink) { m_SendSink = std::move(sink); }
  void SendCanMsg(const CanMsg& msg);
  // One send step of the cycle: hands at most one queued request to
  // SendCanMsg; 1 when one went out, else 0.
  int SendStep();

  // Receiving: a frame taken from the receive FIFO, dispatched by identifier.
  void OnCanMsg(const CanMsg& msg);
  void OnValueHeader(const CanMsg& msg);
  void OnValue(const CanMsg& msg);
  void OnBlockData(const CanMsg& msg);

  // EEPROM block transfer: block number 1..4 -> 1, anything else -> 0.
  int RequestBlock(int nBlockNo);
  BYTE IsBlockDone() const { return m_bBlockDone; }
  BYTE IsBlockRunning() const { return m_bBlockRunning; }

  // Value block of the last value header.
  DWORD GetCounter() const { return m_Values.nCounter; }
  BYTE GetSequence() const { return m_nSequence; }
  BYTE GetInputFlag(int nInput) const;  // 1..6; 0 otherwise
  WORD GetValue(int nInput) const;      // 1..6, 1/100 ohm; 0 otherwise

  // Every configured channel, in the order of the channel sections.
  CMeasChanList m_ChanList;

  // Measurement setup (configuration file and setup dialog).
  DWORD m_nInterval;         // measuring interval in seconds
  double m_dErrorValue;      // temperature of a failed conversion
  int m_nAutosaveMinutes;    // stored only; nothing saves on this interval
  std::string m_strInterface;  // CAN channel name
  std::string m_strBaudrate;   // CAN bit-rate text
  BYTE m_nAverageCount;      // averages per measurement sent to the module

  // Request sequencer and EEPROM image; the hardware dialog borrows the image.
  CCmdSequencer m_CmdSeq;
  std::unique_ptr<CEepromImage> m_pEeprom;
  BYTE m_bReadEeprom;  // request to read the EEPROM image

 protected:
  struct ValueBlock {
    DWORD nCounter;
    BYTE bInputFlag[MEAS_INPUTS];
    WORD nValue[MEAS_INPUTS];  // 1/100 ohm
  };

  // Value block, replaced by every value header.
  ValueBlock m_Values;
  BYTE m_nSequence;  // low byte of the last header's counter

  // EEPROM block transfer.
  WORD m_nBlockCrc;         // check value computed at the last end marker
  BYTE* m_pBlockTarget;     // the block being received, inside *m_pEeprom
  BYTE m_bBlockRunning;     // a block transfer is under way
  WORD m_nBlockLen;
  BYTE m_bBlockDone;
  int m_nBlockNo;           // request number of the block being received

  SendSink m_SendSink;

  int m_nAutosaveCountdown;      // seconds
  std::string m_strMessage;      // last configuration error
  char m_szConfigFile[MAX_PATH];  // the file WriteConfig writes
};
