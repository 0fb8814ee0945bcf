#include "app/dialogs/setmeasfields.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <string_view>

#include "app/dialogs/decimaltext.h"
#include "measure/qorn_meas.h"
#include "tools_source/strtools.h"

namespace {

// The module takes interval and averages as one byte each.
constexpr int kByteMin = 1;
constexpr int kByteMax = 255;
static_assert(MEAS_INTERVAL_MIN == kByteMin && MEAS_INTERVAL_MAX == kByteMax);
// What the dialog accepts must come back from the configuration file.
static_assert(MEAS_AVERAGE_MIN == kByteMin && MEAS_AVERAGE_MAX == kByteMax);

std::string_view Trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Digits only: no sign, no fraction, no exponent.
bool ParseWhole(std::string_view text, long long max, long long* out) {
  const std::string_view s = Trimmed(text);
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v > static_cast<std::uint64_t>(max)) return false;
  *out = static_cast<long long>(v);
  return true;
}

}  // namespace

bool SetMeasUnlocked(bool admin, bool measuring) { return admin && !measuring; }

const char* SetMeasLockText(bool admin, bool measuring) {
  if (!admin) return "Parameter Gesperrt - Keine Admin Rechte";
  if (measuring) return "Parameter Gesperrt - Messung läuft";
  return "Parameter Freigabe";
}

SetMeasCheck CheckSetMeasTexts(const SetMeasTexts& texts) {
  SetMeasCheck check;
  const auto fail = [&check](SetMeasField field, const char* label, const std::string& what) {
    check.bad = field;
    check.message = std::string(label) + ": " + what;
    return check;
  };
  const std::string byteRange = StrFormat("Geben Sie eine ganze Zahl von %d bis %d ein.", kByteMin, kByteMax);
  long long v = 0;
  if (!ParseWhole(texts.interval, kByteMax, &v) || v < kByteMin) {
    return fail(SetMeasField::Interval, "Messintervall [sec]", byteRange);
  }
  check.values.interval = static_cast<unsigned>(v);
  if (!ParseWhole(texts.autosave, INT_MAX, &v)) {
    return fail(SetMeasField::Autosave, "Sicherungs Intervall [min]", "Geben Sie eine positive ganze Zahl ein.");
  }
  check.values.autosave = static_cast<int>(v);
  if (!ParseWhole(texts.averages, kByteMax, &v) || v < kByteMin) {
    return fail(SetMeasField::Averages, "Mittelwerte pro Messung", byteRange);
  }
  check.values.averages = static_cast<unsigned>(v);
  // A value the configuration file cannot hold would live only until the program ends.
  if (!ParseDecimalText(texts.errorValue, &check.values.errorValue) ||
      !CMeasure::IsErrorValueReadable(check.values.errorValue)) {
    return fail(SetMeasField::ErrorValue, "Fehlerwert", "Geben Sie eine Zahl ein.");
  }
  // The file keeps six decimals: more would come back as another value.
  if (!CMeasure::IsErrorValueStorable(check.values.errorValue)) {
    return fail(SetMeasField::ErrorValue, "Fehlerwert", "Geben Sie eine Zahl mit höchstens sechs Nachkommastellen ein.");
  }
  return check;
}

SetMeasTexts SetMeasTextsOf(const SetMeasValues& values) {
  SetMeasTexts texts;
  texts.interval = IntText(values.interval);
  texts.autosave = IntText(values.autosave);
  texts.averages = IntText(values.averages);
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, values.errorValue, std::chars_format::general, 15);
  texts.errorValue = ec == std::errc() ? std::string(buf, end) : FixedText(values.errorValue);
  return texts;
}
