/*
 * Declares the C entry points of the CAN interface library and the named integer codes passed to
 * and returned by them, grouped by the parameter or result each group belongs to.
 */
#pragma once
// The CAN interface library's entry points as the program binds them at run
// time, and the constants that it passes. Every call returns a status: 0 or
// more is success, a negative value an error code (canERR_...).
//
// The program never calls these declarations directly; it takes their types
// for the entry points that it looks up by name (can/canlibload.h).

#include <cstdint>

#if defined(__GNUC__)
#define CANLIB_API extern "C" __attribute__((visibility("default")))
#else
// Other compilers get C linkage only, so the names stay unmangled for lookup by name.
#define CANLIB_API extern "C"
#endif

// Status codes.
constexpr std::int32_t canOK = 0;
// Some negative values (-6, -11, -12, -14) have no name here, so a status outside this list can
// still arrive; treat any negative value as an error.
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
// Depending on the item, the buffer receives a 32-bit number, a 64-bit number or NUL-terminated
// text; versions pack four 16-bit words, the most significant first, into 64 bits. A buffer too
// small for the item gives canERR_PARAM.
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

// Hardware types (canCHANNELDATA_CARD_TYPE).
constexpr std::uint32_t canHWTYPE_VIRTUAL = 1;
constexpr std::uint32_t canHWTYPE_LEAF = 48;

// canReadStatus flags.
constexpr std::uint32_t canSTAT_ERROR_PASSIVE = 1;
// These are bits to be ORed: a bus-on handle with frames waiting and an overrun reads 8 | 32 |
// 1024 = 1064.
constexpr std::uint32_t canSTAT_BUS_OFF = 2;
constexpr std::uint32_t canSTAT_ERROR_ACTIVE = 8;
constexpr std::uint32_t canSTAT_RX_PENDING = 32;
constexpr std::uint32_t canSTAT_SW_OVERRUN = 1024;

// The thirty entry points, in the order in which the program binds them.
CANLIB_API std::int32_t canInitializeLibrary(void);
// hnd is a value returned by canOpenChannel; a closed or unknown handle yields canERR_INVHANDLE.
CANLIB_API std::int32_t canClose(std::int32_t hnd);
CANLIB_API std::int32_t canGetVersion(void);
CANLIB_API std::int32_t canBusOn(std::int32_t hnd);
CANLIB_API std::int32_t canBusOff(std::int32_t hnd);
// freq is either a canBITRATE_ code or a rate in Hz; the five timing values are stored with it and
// returned unchanged by canGetBusParams.
CANLIB_API std::int32_t canSetBusParams(std::int32_t hnd, std::int32_t freq, std::uint32_t tseg1,
                                        std::uint32_t tseg2, std::uint32_t sjw, std::uint32_t noSamp,
                                        std::uint32_t syncMode);
CANLIB_API std::int32_t canGetBusParams(std::int32_t hnd, std::int32_t* freq, std::uint32_t* tseg1,
                                        std::uint32_t* tseg2, std::uint32_t* sjw, std::uint32_t* noSamp,
                                        std::uint32_t* syncMode);
CANLIB_API std::int32_t canSetBusOutputControl(std::int32_t hnd, std::uint32_t driverType);
CANLIB_API std::int32_t canGetBusOutputControl(std::int32_t hnd, std::uint32_t* driverType);
CANLIB_API std::int32_t canAccept(std::int32_t hnd, std::int32_t envelope, std::uint32_t flag);
CANLIB_API std::int32_t canReadStatus(std::int32_t hnd, std::uint32_t* flags);
CANLIB_API std::int32_t canReadErrorCounters(std::int32_t hnd, std::uint32_t* txErr, std::uint32_t* rxErr,
                                             std::uint32_t* ovErr);
// A dlc above 8 gives canERR_PARAM, and writing before canBusOn gives canERR_HARDWARE.
CANLIB_API std::int32_t canWrite(std::int32_t hnd, std::int32_t id, const void* msg, std::uint32_t dlc,
                                 std::uint32_t flag);
CANLIB_API std::int32_t canWriteSync(std::int32_t hnd, std::uint32_t timeoutMs);
CANLIB_API std::int32_t canWriteWait(std::int32_t hnd, std::int32_t id, const void* msg, std::uint32_t dlc,
                                     std::uint32_t flag, std::uint32_t timeoutMs);
// Takes the oldest waiting frame, or returns canERR_NOMSG at once if none is waiting.
CANLIB_API std::int32_t canRead(std::int32_t hnd, std::int32_t* id, void* msg, std::uint32_t* dlc,
                                std::uint32_t* flag, std::uint32_t* time);
CANLIB_API std::int32_t canReadWait(std::int32_t hnd, std::int32_t* id, void* msg, std::uint32_t* dlc,
                                    std::uint32_t* flag, std::uint32_t* time, std::uint32_t timeoutMs);
// Takes the first waiting frame with identifier id and leaves the frames around it queued.
CANLIB_API std::int32_t canReadSpecific(std::int32_t hnd, std::int32_t id, void* msg, std::uint32_t* dlc,
                                        std::uint32_t* flag, std::uint32_t* time);
// The sync calls wait without taking the frame and return canERR_TIMEOUT after timeoutMs.
CANLIB_API std::int32_t canReadSync(std::int32_t hnd, std::uint32_t timeoutMs);
CANLIB_API std::int32_t canReadSyncSpecific(std::int32_t hnd, std::int32_t id, std::uint32_t timeoutMs);
// Also discards every frame ahead of the match, or the whole queue when nothing matches.
CANLIB_API std::int32_t canReadSpecificSkip(std::int32_t hnd, std::int32_t id, void* msg, std::uint32_t* dlc,
                                            std::uint32_t* flag, std::uint32_t* time);
CANLIB_API std::int32_t canSetNotify(std::int32_t hnd, void* window, std::uint32_t flags);
CANLIB_API std::int32_t canTranslateBaud(std::int32_t* freq, std::uint32_t* tseg1, std::uint32_t* tseg2,
                                         std::uint32_t* sjw, std::uint32_t* noSamp, std::uint32_t* syncMode);
CANLIB_API std::int32_t canGetErrorText(std::int32_t err, char* buf, std::uint32_t bufSize);
CANLIB_API std::int32_t canIoCtl(std::int32_t hnd, std::uint32_t func, void* buf, std::uint32_t bufLen);
CANLIB_API std::int32_t canReadTimer(std::int32_t hnd, std::uint32_t* timeMs);
// A status of 0 or more is the new handle; canERR_NOTFOUND means the channel lies beyond the
// channel count.
CANLIB_API std::int32_t canOpenChannel(std::int32_t channel, std::int32_t flags);
CANLIB_API std::int32_t canGetNumberOfChannels(std::int32_t* channelCount);
CANLIB_API std::int32_t canGetChannelData(std::int32_t channel, std::int32_t item, void* buffer,
                                          std::uint32_t bufSize);
CANLIB_API std::int32_t canWaitForEvent(std::int32_t hnd, std::uint32_t timeoutMs);
