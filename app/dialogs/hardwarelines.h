#pragma once
// The lines of the hardware dialog's tree: one line per field of the module's
// EEPROM image, under the image's four blocks.

#include <string>
#include <vector>

class CEepromImage;

struct HardwareBranch {
  const char* root;                // "AnalogPt", "Config", "Hardware", "Work"
  std::vector<std::string> lines;  // children in display order
};

// The four branches in display order; none without an image.
std::vector<HardwareBranch> HardwareTreeLines(const CEepromImage* image);
