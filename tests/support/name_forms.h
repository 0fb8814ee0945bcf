#pragma once
// Names with umlauts as the program keeps them (Windows-1252) and as the
// disk holds them (UTF-8), spelled in bytes so that they read the same
// whatever character set a test source is compiled with.

#include <string>
#include <vector>

struct NameForms {
  std::string memory;
  std::string disk;
};

inline const std::vector<NameForms>& UmlautNames() {
  static const std::vector<NameForms> names = {
      {"J\xFC" "rgen", "J\xC3\xBC" "rgen"},
      {"Au\xDF" "enf\xFC" "hler Nord_S\xFC" "d.dat", "Au\xC3\x9F" "enf\xC3\xBC" "hler Nord_S\xC3\xBC" "d.dat"},
      {"\xC4\xD6\xDC\xE4\xF6\xFC\xDF\x80", "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xE2\x82\xAC"},
  };
  return names;
}

// A name without a form in memory: Japanese for "Japan".
inline const std::string kNameWithoutCp1252 = "\xE6\x97\xA5\xE6\x9C\xAC";
// "Jürgen" as Windows-1252 bytes on disk, which are no UTF-8.
inline const std::string kCp1252BytesOnDisk = "J\xFC" "rgen";
