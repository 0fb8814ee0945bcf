// Fixed English texts for the CAN library's codes.

#include <cstddef>

#include "can/cankvaser.h"
#include "can/canlib_api.h"

namespace {

// Each entry pairs one code with a fixed text. The tables below are searched one entry at a time,
// and the first entry whose code matches wins.
struct CodeText {
  int code;
  LPCSTR text;
};

// Scans the first n entries in order and returns the text of the first one whose code equals code.
// When nothing matches, or n is zero, it returns fallback. For example, looking up -7 in
// kStatusTexts gives the time-out text, while -2 has no entry and gets the fallback.
LPCSTR Lookup(const CodeText* table, std::size_t n, int code, LPCSTR fallback) {
  for (std::size_t i = 0; i < n; ++i) {
    if (table[i].code == code) return table[i].text;
  }
  return fallback;
}

// Takes the entry count from the array type, so a caller cannot pass a count that differs from the
// table's size.
template <std::size_t N>
LPCSTR Lookup(const CodeText (&table)[N], int code, LPCSTR fallback) {
  return Lookup(table, N, code, fallback);
}

// Only negative status codes have texts. Codes without an entry, such as -2 or 0, produce the
// caller's fallback.
const CodeText kStatusTexts[] = {
    {-1, "canERR_PARAM - Error in parameter"},
    {-3, "canERR_NOTFOUND - Specified hw not found"},
    {-4, "canERR_NOMEM - Out of memory"},
    {-5, "canERR_NOCHANNELS - No channels avaliable"},
    {-6, "canERR_INTERRUPTED - Interrupted by signals"},
    {-7, "canERR_TIMEOUT - Timeout occurred"},
    {-8, "canERR_NOTINITIALIZED - Lib not initialized"},
    {-9, "canERR_NOHANDLES - Can't get handle"},
    {-10, "canERR_INVHANDLE - Handle is invalid"},
    {-11, "canERR_INIFILE - Error in the ini-file (16-bit only)"},
    {-12, "canERR_DRIVER -  CAN driver type not supported"},
    {-13, "canERR_TXBUFOFL - Transmit buffer overflow"},
    {-14, "canERR_RESERVED_1 - "},
    {-15, "canERR_HARDWARE - Some hardware error has occurred"},
    {-16, "canERR_DYNALOAD - Can't find requested DLL"},
    {-17, "canERR_DYNALIB - DLL seems to be wrong version"},
    {-18, "canERR_DYNAINIT - Error when initializing DLL"},
    {-19, "canERR_NOT_SUPPORTED - Not supported"},
    {-20, "canERR_RESERVED_5 - "},
    {-21, "canERR_RESERVED_6 - "},
    {-22, "canERR_RESERVED_2 - "},
    {-23, "canERR_DRIVERLOAD - Can't find/load driver"},
    {-24, "canERR_DRIVERFAILED - DeviceIOControl failed; use Win32 GetLastError()"},
    {-25, "canERR_NOCONFIGMGR - Can't find req'd config s/w (e.g. CS/SS)"},
    {-26, "canERR_NOCARD - The card was removed or not inserted"},
    {-27, "canERR_RESERVED_7 - "},
    {-28, "canERR_REGISTRY - Error in the Registry"},
    {-29, "canERR_LICENSE - The operation requires a license"},
    {-30, "canERR_INTERNAL - Internal error in the driver."},
    {-31, "canERR_NO_ACCESS -  Access denied"},
    {-32, "canERR_NOT_IMPLEMENTED - Requested function is not implemented"},
};

// Codes missing from this table, for example 4, are named with the fallback that HwTypeName
// passes.
const CodeText kHwTypes[] = {
    {1, "Virtual"},   {2, "LAPcan"},      {3, "CANpari"},          {8, "PCcan"},
    {9, "PCIcan"},    {11, "USBcan"},     {40, "PCIcanII"},        {42, "USBcanII"},
    {44, "SImulated"}, {46, "Acquisitor"}, {48, "Leaf"},            {50, "PC104_PLUS"},
    {52, "PCICANX_II"}, {54, "MEMORATOR_II/PRO"}, {56, "USBCAN_PRO"}, {58, "IRIS/BLACKBIRD"},
};

// Uses the same codes as the first eleven entries of kHwTypes but longer texts, and ends at 48.
// Types 50 to 58 therefore get the fallback here.
const CodeText kHwFamilies[] = {
    {1, "Virtual channel"},
    {2, "LAPcan Family"},
    {3, "CANpari"},
    {8, "PCcan Family"},
    {9, "PCIcan Family"},
    {11, "USBcan Family and relatives"},
    {40, "PCIcan II family"},
    {42, "USBcan II, Memorator et al"},
    {44, "SImulated CAN bus for Creator"},
    {46, "Acquisitor et al"},
    {48, "Kvaser Leaf Family"},
};

// Covers codes 1 to 20 without gaps. Anything outside that range gets the fallback.
const CodeText kTransceivers[] = {
    {1, "TYPE_251"},
    {2, "TYPE_252"},
    {3, "TYPE_DNOPTO"},
    {4, "TYPE_W210"},
    {5, "TYPE_SWC_PROTO"},
    {6, "TYPE_SWC"},
    {7, "TYPE_EVA"},
    {8, "TYPE_FIBER"},
    {9, "K-line + 82c251"},
    {10, "K-line, without CAN"},
    {11, "1054 with optical isolation"},
    {12, "SWC with optical isolation"},
    {13, "B10011S truck-and-trailer"},
    {14, "TJA1050"},
    {15, "TJA1050 with optical isolation"},
    {16, "1041"},
    {17, "1041 with optical isolation"},
    {18, "RS485 (i.e. J1708)"},
    {19, "LIN and relatives"},
    {20, "KONEPCIcan II family"},
};

// Each entry is a single bit. The texts carry their own leading space and trailing comma, so the
// matching texts joined in table order form one comma-separated list. Bit 64 has no entry, so it
// adds nothing.
const CodeText kStatusFlags[] = {
    {1, "The circuit is error passive,"},
    {2, " The circuit is Off Bus,"},
    {4, " At least one error counter > 96,"},
    {8, " The circuit is error active,"},
    {16, " messages pending transmission,"},
    {32, " messages in the receive buffer,"},
    {128, " TX error,"},
    {256, " RX error,"},
    {512, " hardware buffer overflow,"},
    {1024, " software buffer overflow,"},
};

}  // namespace

// An unknown status gives an empty string rather than a placeholder text.
std::string CCanKvaser::CanErrorText(int status) { return Lookup(kStatusTexts, status, ""); }

// Only two cases yield a reason: no free channel, or a not-found error on a virtual card type.
// Every other case returns "", which StartChannel takes as "append nothing".
LPCSTR CCanKvaser::OpenFailureText(int status, DWORD cardType) {
  if (status == canERR_NOCHANNELS) return "Kanal wird von einem anderen Programm benutzt";
  if (status == canERR_NOTFOUND && cardType == canHWTYPE_VIRTUAL) return "virtueller Kanal kann nicht benutzt werden";
  return "";
}

// Unknown types get the fixed fallback text.
LPCSTR CCanKvaser::HwTypeName(int code) { return Lookup(kHwTypes, code, "Hardware Type Unknonwn"); }

LPCSTR CCanKvaser::HwFamilyName(int code) { return Lookup(kHwFamilies, code, "Hardware Type Unknonwn"); }

// Unknown transceiver codes get their own fallback, distinct from the hardware fallback.
LPCSTR CCanKvaser::TransceiverName(int code) { return Lookup(kTransceivers, code, "Transceiver Type Unknonwn"); }

// Appends to out without clearing it first. Flags 3 append the error-passive text followed by the
// off-bus text; flags 0 append nothing.
void CCanKvaser::StatusFlagsText(int flags, std::string& out) {
  for (const CodeText& f : kStatusFlags) {
    if (flags & f.code) out += f.text;
  }
}
