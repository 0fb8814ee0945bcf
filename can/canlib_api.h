#pragma once
// The CAN library's interface as this program uses it, in the types that the
// vendor's Linux library (libcanlib) gives its functions: an int handle and
// an int-sized status, long identifiers, bus frequency and acceptance
// envelope, unsigned int lengths, flags, bit-timing fields, driver types and
// error counters, unsigned long times, time-outs and status flags. On 64-bit
// Linux long is 8 bytes: a narrower variable would let the library write
// past it. Every call returns a status: 0 or more is success, a negative
// value an error code (canERR_...).
//
// The program never calls these declarations directly; it takes their types
// for the entry points it looks up (can/canlibload.h). The stand-in library
// (canlib_sim/) defines them, and the compiler holds its definitions to these.

#include <cstddef>

// Status codes.
constexpr int canOK = 0;
constexpr int canERR_PARAM = -1;
constexpr int canERR_NOMSG = -2;
constexpr int canERR_NOTFOUND = -3;
constexpr int canERR_NOMEM = -4;
constexpr int canERR_NOCHANNELS = -5;
constexpr int canERR_INTERRUPTED = -6;
constexpr int canERR_TIMEOUT = -7;
constexpr int canERR_NOTINITIALIZED = -8;
constexpr int canERR_NOHANDLES = -9;
constexpr int canERR_INVHANDLE = -10;
constexpr int canERR_TXBUFOFL = -13;
constexpr int canERR_HARDWARE = -15;
constexpr int canERR_NOT_IMPLEMENTED = -32;

// Bus-parameter codes of the predefined bit rates.
constexpr int canBITRATE_1M = -1;
constexpr int canBITRATE_500K = -2;
constexpr int canBITRATE_250K = -3;
constexpr int canBITRATE_125K = -4;
constexpr int canBITRATE_100K = -5;
constexpr int canBITRATE_62K = -6;
constexpr int canBITRATE_50K = -7;
constexpr int canBITRATE_83K = -8;
constexpr int canBITRATE_10K = -9;

// canOpenChannel flags. The program opens its channel exclusively: while it
// holds it, no other program (a bus monitor, a second instance) gets it.
// Without canOPEN_ACCEPT_VIRTUAL the library refuses its virtual channels.
constexpr int canOPEN_EXCLUSIVE = 0x08;
constexpr int canOPEN_ACCEPT_VIRTUAL = 0x20;

// Flags of a frame (canRead, canWrite). A standard data frame has none of
// canMSG_RTR, canMSG_EXT and canMSG_ERROR_FRAME.
constexpr unsigned int canMSG_RTR = 0x0001;
constexpr unsigned int canMSG_STD = 0x0002;
constexpr unsigned int canMSG_EXT = 0x0004;
constexpr unsigned int canMSG_ERROR_FRAME = 0x0020;

// Hardware type (canCHANNELDATA_CARD_TYPE) of the library's virtual channels.
constexpr unsigned int canHWTYPE_VIRTUAL = 1;

// Driver modes (canSetBusOutputControl / canGetBusOutputControl).
constexpr unsigned int canDRIVER_OFF = 0;
constexpr unsigned int canDRIVER_SILENT = 1;
constexpr unsigned int canDRIVER_NORMAL = 4;
constexpr unsigned int canDRIVER_SELFRECEPTION = 8;

// canIoCtl functions. The Linux library does not implement
// canIOCTL_CLEAR_ERROR_COUNTERS (canERR_PARAM).
constexpr unsigned int canIOCTL_CLEAR_ERROR_COUNTERS = 5;
constexpr unsigned int canIOCTL_FLUSH_RX_BUFFER = 10;
constexpr unsigned int canIOCTL_FLUSH_TX_BUFFER = 11;

// canSetNotify events: frames arrived (what the worker waits for),
// frame sent, error frame, bus status changed.
constexpr unsigned int canNOTIFY_RX = 1;
constexpr unsigned int canNOTIFY_TX = 2;
constexpr unsigned int canNOTIFY_ERROR = 4;
constexpr unsigned int canNOTIFY_STATUS = 8;

// canGetChannelData items.
constexpr int canCHANNELDATA_CHANNEL_CAP = 1;
constexpr int canCHANNELDATA_TRANS_CAP = 2;
constexpr int canCHANNELDATA_CARD_TYPE = 4;
constexpr int canCHANNELDATA_CARD_NUMBER = 5;
constexpr int canCHANNELDATA_CHAN_NO_ON_CARD = 6;
constexpr int canCHANNELDATA_CARD_SERIAL_NO = 7;  // 8 bytes; a smaller buffer is refused
constexpr int canCHANNELDATA_TRANS_SERIAL_NO = 8;
constexpr int canCHANNELDATA_CARD_FIRMWARE_REV = 9;
constexpr int canCHANNELDATA_CARD_HARDWARE_REV = 10;
constexpr int canCHANNELDATA_DLL_FILE_VERSION = 14;
constexpr int canCHANNELDATA_DLL_PRODUCT_VERSION = 15;
constexpr int canCHANNELDATA_TRANS_TYPE = 17;
constexpr int canCHANNELDATA_DRIVER_FILE_VERSION = 21;
constexpr int canCHANNELDATA_DRIVER_PRODUCT_VERSION = 22;
constexpr int canCHANNELDATA_MFGNAME_ASCII = 24;
constexpr int canCHANNELDATA_DEVDESCR_ASCII = 26;

// The thirty entry points, in the order in which the program binds them; the
// position (from 1) is the magnitude of the loader's failure code when that
// name is missing.
#define KX_CANLIB_ENTRY_POINTS(X)                                                                      \
  X(canInitializeLibrary) X(canClose) X(canGetVersion) X(canBusOn) X(canBusOff) X(canSetBusParams)    \
  X(canGetBusParams) X(canSetBusOutputControl) X(canGetBusOutputControl) X(canAccept) X(canReadStatus) \
  X(canReadErrorCounters) X(canWrite) X(canWriteSync) X(canWriteWait) X(canRead) X(canReadWait)       \
  X(canReadSpecific) X(canReadSync) X(canReadSyncSpecific) X(canReadSpecificSkip) X(canSetNotify)      \
  X(canTranslateBaud) X(canGetErrorText) X(canIoCtl) X(canReadTimer) X(canOpenChannel)                \
  X(canGetNumberOfChannels) X(canGetChannelData) X(canWaitForEvent)

constexpr int kCanlibProcCount = 30;

// Of the thirty, those that the Linux library does not export (the other
// platform's event wait). The loader binds them when present and does
// without them when absent; the program never calls them.
#define KX_CANLIB_NOT_ON_LINUX(X) X(canWaitForEvent)

extern "C" {
// What the library hands a notification callback; never looked into here.
struct canNotifyData;

void canInitializeLibrary(void);
int canClose(int hnd);
unsigned short canGetVersion(void);
int canBusOn(int hnd);
int canBusOff(int hnd);
int canSetBusParams(int hnd, long freq, unsigned int tseg1, unsigned int tseg2, unsigned int sjw,
                    unsigned int noSamp, unsigned int syncmode);
int canGetBusParams(int hnd, long* freq, unsigned int* tseg1, unsigned int* tseg2, unsigned int* sjw,
                    unsigned int* noSamp, unsigned int* syncmode);
int canSetBusOutputControl(int hnd, unsigned int drivertype);
int canGetBusOutputControl(int hnd, unsigned int* drivertype);
int canAccept(int hnd, long envelope, unsigned int flag);
int canReadStatus(int hnd, unsigned long* flags);
int canReadErrorCounters(int hnd, unsigned int* txErr, unsigned int* rxErr, unsigned int* ovErr);
int canWrite(int hnd, long id, void* msg, unsigned int dlc, unsigned int flag);
int canWriteSync(int hnd, unsigned long timeout);
int canWriteWait(int hnd, long id, void* msg, unsigned int dlc, unsigned int flag, unsigned long timeout);
int canRead(int hnd, long* id, void* msg, unsigned int* dlc, unsigned int* flag, unsigned long* time);
int canReadWait(int hnd, long* id, void* msg, unsigned int* dlc, unsigned int* flag, unsigned long* time,
                unsigned long timeout);
int canReadSpecific(int hnd, long id, void* msg, unsigned int* dlc, unsigned int* flag, unsigned long* time);
int canReadSync(int hnd, unsigned long timeout);
int canReadSyncSpecific(int hnd, long id, unsigned long timeout);
int canReadSpecificSkip(int hnd, long id, void* msg, unsigned int* dlc, unsigned int* flag, unsigned long* time);
// Linux form: for the events in notifyFlags (canNOTIFY_..., 0 none) the
// library calls callback from a thread of its own, with tag in the data,
// where the other platform posts a message to a window.
int canSetNotify(int hnd, void (*callback)(canNotifyData*), unsigned int notifyFlags, void* tag);
int canTranslateBaud(long* freq, unsigned int* tseg1, unsigned int* tseg2, unsigned int* sjw, unsigned int* nosamp,
                     unsigned int* syncMode);
int canGetErrorText(int err, char* buf, unsigned int bufsiz);
int canIoCtl(int hnd, unsigned int func, void* buf, unsigned int buflen);
int canReadTimer(int hnd, unsigned long* time);
int canOpenChannel(int channel, int flags);
int canGetNumberOfChannels(int* channelCount);
int canGetChannelData(int channel, int item, void* buffer, std::size_t bufsize);
int canWaitForEvent(int hnd, unsigned long timeout);
}
