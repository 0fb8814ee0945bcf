#pragma once
// The CAN library's interface as this program uses it: the thirty entry points
// that the loader binds by name at run time (can/canlibload.h), the status
// codes they return and the constants the program passes or reads. Every call
// returns a status: 0 or more is success, a negative value an error code
// (canERR_...). Integer types are fixed-width: the library and the program
// must agree on them whatever the platform's long is.
//
// The program never calls these declarations directly; it takes their types
// for the entry points it looks up. A library that stands in for the vendor's
// defines them (canlib_sim/), and the compiler holds its definitions to these.

#include <cstdint>

// Status codes.
constexpr std::int32_t canOK = 0;
constexpr std::int32_t canERR_PARAM = -1;
constexpr std::int32_t canERR_NOMSG = -2;
constexpr std::int32_t canERR_NOTFOUND = -3;
constexpr std::int32_t canERR_NOMEM = -4;
constexpr std::int32_t canERR_NOCHANNELS = -5;
constexpr std::int32_t canERR_TIMEOUT = -7;
constexpr std::int32_t canERR_NOTINITIALIZED = -8;
constexpr std::int32_t canERR_NOHANDLES = -9;
constexpr std::int32_t canERR_INVHANDLE = -10;
constexpr std::int32_t canERR_TXBUFOFL = -13;
constexpr std::int32_t canERR_HARDWARE = -15;
constexpr std::int32_t canERR_NOT_IMPLEMENTED = -32;

// Bus-parameter codes of the predefined bit rates.
constexpr std::int32_t canBITRATE_1M = -1;
constexpr std::int32_t canBITRATE_500K = -2;
constexpr std::int32_t canBITRATE_250K = -3;
constexpr std::int32_t canBITRATE_125K = -4;
constexpr std::int32_t canBITRATE_100K = -5;
constexpr std::int32_t canBITRATE_62K = -6;
constexpr std::int32_t canBITRATE_50K = -7;
constexpr std::int32_t canBITRATE_83K = -8;
constexpr std::int32_t canBITRATE_10K = -9;

// canOpenChannel flags.
constexpr std::int32_t canOPEN_ACCEPT_VIRTUAL = 8;

// Driver modes (canSetBusOutputControl / canGetBusOutputControl).
constexpr std::uint32_t canDRIVER_OFF = 0;
constexpr std::uint32_t canDRIVER_SILENT = 1;
constexpr std::uint32_t canDRIVER_NORMAL = 4;
constexpr std::uint32_t canDRIVER_SELFRECEPTION = 8;

// canIoCtl functions.
constexpr std::uint32_t canIOCTL_CLEAR_ERROR_COUNTERS = 5;
constexpr std::uint32_t canIOCTL_FLUSH_RX_BUFFER = 10;
constexpr std::uint32_t canIOCTL_FLUSH_TX_BUFFER = 11;
// Hands out the receive event: a 32-bit eventfd descriptor, readable while
// frames wait. It stays the library's; it is closed by canClose.
constexpr std::uint32_t canIOCTL_GET_EVENTHANDLE = 14;

// canGetChannelData items.
constexpr std::int32_t canCHANNELDATA_CHANNEL_CAP = 1;
constexpr std::int32_t canCHANNELDATA_TRANS_CAP = 2;
constexpr std::int32_t canCHANNELDATA_CARD_TYPE = 4;
constexpr std::int32_t canCHANNELDATA_CARD_NUMBER = 5;
constexpr std::int32_t canCHANNELDATA_CHAN_NO_ON_CARD = 6;
constexpr std::int32_t canCHANNELDATA_CARD_SERIAL_NO = 7;
constexpr std::int32_t canCHANNELDATA_TRANS_SERIAL_NO = 8;
constexpr std::int32_t canCHANNELDATA_CARD_FIRMWARE_REV = 9;
constexpr std::int32_t canCHANNELDATA_CARD_HARDWARE_REV = 10;
constexpr std::int32_t canCHANNELDATA_DLL_FILE_VERSION = 14;
constexpr std::int32_t canCHANNELDATA_DLL_PRODUCT_VERSION = 15;
constexpr std::int32_t canCHANNELDATA_TRANS_TYPE = 17;
constexpr std::int32_t canCHANNELDATA_DRIVER_FILE_VERSION = 21;
constexpr std::int32_t canCHANNELDATA_DRIVER_PRODUCT_VERSION = 22;
constexpr std::int32_t canCHANNELDATA_MFGNAME_ASCII = 24;
constexpr std::int32_t canCHANNELDATA_DEVDESCR_ASCII = 26;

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

extern "C" {
std::int32_t canInitializeLibrary(void);
std::int32_t canClose(std::int32_t hnd);
std::int32_t canGetVersion(void);
std::int32_t canBusOn(std::int32_t hnd);
std::int32_t canBusOff(std::int32_t hnd);
std::int32_t canSetBusParams(std::int32_t hnd, std::int32_t freq, std::uint32_t tseg1, std::uint32_t tseg2,
                             std::uint32_t sjw, std::uint32_t noSamp, std::uint32_t syncMode);
std::int32_t canGetBusParams(std::int32_t hnd, std::int32_t* freq, std::uint32_t* tseg1, std::uint32_t* tseg2,
                             std::uint32_t* sjw, std::uint32_t* noSamp, std::uint32_t* syncMode);
std::int32_t canSetBusOutputControl(std::int32_t hnd, std::uint32_t driverType);
std::int32_t canGetBusOutputControl(std::int32_t hnd, std::uint32_t* driverType);
std::int32_t canAccept(std::int32_t hnd, std::int32_t envelope, std::uint32_t flag);
std::int32_t canReadStatus(std::int32_t hnd, std::uint32_t* flags);
std::int32_t canReadErrorCounters(std::int32_t hnd, std::uint32_t* txErr, std::uint32_t* rxErr,
                                  std::uint32_t* ovErr);
std::int32_t canWrite(std::int32_t hnd, std::int32_t id, const void* msg, std::uint32_t dlc, std::uint32_t flag);
std::int32_t canWriteSync(std::int32_t hnd, std::uint32_t timeoutMs);
std::int32_t canWriteWait(std::int32_t hnd, std::int32_t id, const void* msg, std::uint32_t dlc,
                          std::uint32_t flag, std::uint32_t timeoutMs);
std::int32_t canRead(std::int32_t hnd, std::int32_t* id, void* msg, std::uint32_t* dlc, std::uint32_t* flag,
                     std::uint32_t* time);
std::int32_t canReadWait(std::int32_t hnd, std::int32_t* id, void* msg, std::uint32_t* dlc,
                         std::uint32_t* flag, std::uint32_t* time, std::uint32_t timeoutMs);
std::int32_t canReadSpecific(std::int32_t hnd, std::int32_t id, void* msg, std::uint32_t* dlc,
                             std::uint32_t* flag, std::uint32_t* time);
std::int32_t canReadSync(std::int32_t hnd, std::uint32_t timeoutMs);
std::int32_t canReadSyncSpecific(std::int32_t hnd, std::int32_t id, std::uint32_t timeoutMs);
std::int32_t canReadSpecificSkip(std::int32_t hnd, std::int32_t id, void* msg, std::uint32_t* dlc,
                                 std::uint32_t* flag, std::uint32_t* time);
std::int32_t canSetNotify(std::int32_t hnd, void* window, std::uint32_t flags);
std::int32_t canTranslateBaud(std::int32_t* freq, std::uint32_t* tseg1, std::uint32_t* tseg2,
                              std::uint32_t* sjw, std::uint32_t* noSamp, std::uint32_t* syncMode);
std::int32_t canGetErrorText(std::int32_t err, char* buf, std::uint32_t bufSize);
std::int32_t canIoCtl(std::int32_t hnd, std::uint32_t func, void* buf, std::uint32_t bufLen);
std::int32_t canReadTimer(std::int32_t hnd, std::uint32_t* timeMs);
std::int32_t canOpenChannel(std::int32_t channel, std::int32_t flags);
std::int32_t canGetNumberOfChannels(std::int32_t* channelCount);
std::int32_t canGetChannelData(std::int32_t channel, std::int32_t item, void* buffer, std::uint32_t bufSize);
std::int32_t canWaitForEvent(std::int32_t hnd, std::uint32_t timeoutMs);
}
