/*
 * Builds the version texts from the constants below. A new release changes only these constants.
 */
#include "app/version.h"

#include "tools_source/strtools.h"

namespace {

constexpr int kMajor = 1;
constexpr int kMinor = 4;
constexpr int kRevision = 1;
constexpr const char* kRevisionDate = "13.03.2022";

}  // namespace

std::string GetVersionText() {
  return StrFormat("KELVIX - Version: V%d.%d - Revision %d (%s)", kMajor, kMinor, kRevision, kRevisionDate);
}

std::string GetRevisionText() { return StrFormat("Rev. %d (%s)", kRevision, kRevisionDate); }
