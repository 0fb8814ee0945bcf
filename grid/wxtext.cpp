#include "grid/wxtext.h"

#include <wx/strconv.h>

#include "platform/fspath.h"

namespace {

wxCSConv& Cp1252() {
  static wxCSConv conv(wxFONTENCODING_CP1252);
  return conv;
}

}  // namespace

wxString ToWx(const char* cp1252) {
  if (cp1252 == nullptr || *cp1252 == '\0') return wxString();
  return wxString(cp1252, Cp1252());
}

wxString ToWx(const std::string& cp1252) {
  if (cp1252.empty()) return wxString();
  return wxString(cp1252.data(), Cp1252(), cp1252.size());
}

std::string FromWx(const wxString& text) {
  std::string out;
  out.reserve(text.length());
  for (wxUniChar ch : text) {
    const wxString one(ch);
    const wxScopedCharBuffer bytes = one.mb_str(Cp1252());
    if (bytes.length() == 1) {
      out += bytes.data()[0];
    } else {
      out += '?';
    }
  }
  return out;
}

wxString PathToWx(const std::string& cp1252) {
  if (cp1252.empty()) return wxString();
  return wxString(ToSystemPath(cp1252).c_str(), wxConvFile);
}

bool PathFromWx(const wxString& path, std::string* cp1252) {
  const wxScopedCharBuffer onDisk = path.fn_str();
  if (onDisk.length() == 0 && !path.empty()) {
    *cp1252 = FromWx(path);
    return false;
  }
  return FromSystemPath(std::string_view(onDisk.data(), onDisk.length()), cp1252);
}
