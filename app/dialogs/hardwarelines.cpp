#include "app/dialogs/hardwarelines.h"

#include <cstdint>

#include "measure/eeprom.h"
#include "tools_source/strtools.h"

namespace {

// The header filled with the element count, then " %d" per element.
std::string U8List(const CEepromImage& img, const char* header, int ofs, int count) {
  std::string line = StrFormat(header, count);
  for (int i = 0; i < count; ++i) line += StrFormat(" %d", img.GetU8At(ofs, i));
  return line;
}

// 32-bit values are shown as signed numbers: all bits set reads -1.
std::string I32List(const CEepromImage& img, const char* header, int ofs, int count) {
  std::string line = StrFormat(header, count);
  for (int i = 0; i < count; ++i) line += StrFormat(" %d", static_cast<std::int32_t>(img.GetU32At(ofs, i)));
  return line;
}

}  // namespace

std::vector<HardwareBranch> HardwareTreeLines(const CEepromImage* image) {
  if (image == nullptr) return {};
  const CEepromImage& img = *image;
  auto u8 = [&](const char* fmt, int ofs) { return StrFormat(fmt, img.GetU8(ofs)); };
  auto u16 = [&](const char* fmt, int ofs) { return StrFormat(fmt, img.GetU16(ofs)); };
  auto u32 = [&](const char* fmt, int ofs) { return StrFormat(fmt, img.GetU32(ofs)); };

  std::vector<HardwareBranch> tree;
  tree.push_back({"AnalogPt", {}});
  tree.push_back({"Config",
                  {
                      u16("Eeprom Bytesize= %d", EEP_CFG_BYTESIZE),
                      u16("Eeprom Format= 0x%4X", EEP_CFG_FORMAT),
                      u16("Eeprom Checksumme= 0x%4X", EEP_CFG_CRC),
                      u8("Messintervall Sekunden= %d", EEP_CFG_INTERVAL),
                      u8("Relais Delay On [10mS] = %d", EEP_CFG_RELAY_DELAY_ON),
                      u8("Relais Delay Off [10mS] = %d", EEP_CFG_RELAY_DELAY_OFF),
                      u8("Relais Delay Stable [10mS] = %d", EEP_CFG_RELAY_DELAY_STABLE),
                      u8("Volt Delay Stable [10mS] = %d", EEP_CFG_VOLT_DELAY_STABLE),
                      u8("Pt100 Delay Stable [10mS] = %d", EEP_CFG_PT100_DELAY_STABLE),
                      U8List(img, "Messtyp [1..%d] =", EEP_CFG_MEASTYPE, EEP_CFG_INPUTS),
                      U8List(img, "AvgCount [1..%d] =", EEP_CFG_AVGCOUNT, EEP_CFG_INPUTS),
                      U8List(img, "RelaisCode [1..%d] =", EEP_CFG_RELAYCODE, EEP_CFG_INPUTS),
                      U8List(img, "Ref-Lo [1..%d] =", EEP_CFG_REF_LO, EEP_CFG_INPUTS),
                      U8List(img, "Ref-Hi [1..%d] =", EEP_CFG_REF_HI, EEP_CFG_INPUTS),
                      U8List(img, "Range [1..%d] =", EEP_CFG_RANGE, EEP_CFG_INPUTS),
                      U8List(img, "Gain [1..%d] =", EEP_CFG_GAIN, EEP_CFG_INPUTS),
                  }});
  tree.push_back({"Hardware",
                  {
                      u16("Eeprom Bytesize= %d", EEP_HW_BYTESIZE),
                      u16("Eeprom Format= 0x%4X", EEP_HW_FORMAT),
                      u16("Eeprom Checksumme= 0x%4X", EEP_HW_CRC),
                      u32("EEprom Programmier Datum= 0x%X", EEP_HW_PROG_DATE),
                      u16("Seriennummer= %d", EEP_HW_SERIAL),
                      u32("Produktionsdatum= 0x%X", EEP_HW_PROD_DATE),
                      u16("Kartentyp= 0x%X", EEP_HW_CARD_TYPE),
                      u16("Hardware Version= 0x%X", EEP_HW_VERSION),
                      u16("Hardware Code= 0x%X", EEP_HW_CODE),
                      u16("Option Code= 0x%X", EEP_HW_OPTION),
                      I32List(img, "Kalibrier Referenz Volt [1..%d] =", EEP_HW_CAL_VOLT, EEP_HW_CAL_VOLT_COUNT),
                      I32List(img, "Kalibrier Referenz Ohm [1..%d] =", EEP_HW_CAL_OHM, EEP_HW_CAL_OHM_COUNT),
                  }});
  tree.push_back({"Work",
                  {
                      u16("Programm Version= 0x%X", EEP_WORK_PROG_VERSION),
                      u8("Buscode= %d", EEP_WORK_BUSCODE),
                      StrFormat("CAN ID= %d", static_cast<std::int32_t>(img.GetU32(EEP_WORK_CANID))),
                  }});
  return tree;
}
