#include "resources/version.h"

#include "tools_source/strtools.h"

namespace {
constexpr int kMajor = 1;
constexpr int kMinor = 4;
constexpr int kRevision = 1;
constexpr const char* kRevisionDate = "13.03.2022";
}  // namespace

void GetProgramVersion(int* major, int* minor) {
  if (major != nullptr) *major = kMajor;
  if (minor != nullptr) *minor = kMinor;
}

int GetProgramRevision() { return kRevision; }

LPCSTR GetRevisionDate() { return kRevisionDate; }

std::string GetVersionText() {
  int major = 0;
  int minor = 0;
  GetProgramVersion(&major, &minor);
  s_strVersionText = StrFormat("KELVIX - Version: V%d.%d - Revision %d (%s)", major, minor, GetProgramRevision(),
                               GetRevisionDate());
  return s_strVersionText;
}

std::string GetRevisionText() {
  s_strRevisionText = StrFormat("Rev. %d (%s)", GetProgramRevision(), GetRevisionDate());
  return s_strRevisionText;
}
