#include "app/dialogs/canifclists.h"

#include <string_view>

#include "platform/cp1252.h"

namespace {

constexpr std::size_t kErrorTextShown = 250;

}  // namespace

std::vector<std::string> CanInfoLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  for (std::size_t eol = text.find('\n'); eol != std::string::npos && eol > 0; eol = text.find('\n', pos)) {
    lines.push_back(text.substr(pos, eol - pos));
    pos = eol + 1;
  }
  return lines;
}

std::vector<std::string> CanErrorLines(const std::string& text) {
  const std::string_view shown = std::string_view(text).substr(0, kErrorTextShown);
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos <= shown.size()) {
    std::size_t eol = shown.find('\n', pos);
    if (eol == std::string_view::npos) eol = shown.size();
    if (eol > pos) lines.emplace_back(shown.substr(pos, eol - pos));
    pos = eol + 1;
  }
  return lines;
}

int CanBaudSelection(const std::vector<std::string>& entries, const std::string& baudrate) {
  const int count = static_cast<int>(entries.size());
  if (count == 0) return -1;
  for (int n = 1; n <= count; ++n) {
    const int i = n % count;  // the first entry comes last
    const std::string& entry = entries[static_cast<std::size_t>(i)];
    if (entry.size() >= baudrate.size() && EqualNoCaseCp1252(std::string_view(entry).substr(0, baudrate.size()), baudrate)) {
      return i;
    }
  }
  return 0;
}
