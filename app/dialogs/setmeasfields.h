#pragma once
// The measurement setup dialog's decisions: when its fields may be changed,
// what the lock text says, and the checks of the typed values.

#include <string>

// Only an administrator changes the setup, and only while nothing measures.
bool SetMeasUnlocked(bool admin, bool measuring);
// "Parameter Freigabe" or why the fields are locked.
const char* SetMeasLockText(bool admin, bool measuring);

// The setting fields as typed.
struct SetMeasTexts {
  std::string interval;    // seconds
  std::string autosave;    // minutes
  std::string averages;    // per measurement
  std::string errorValue;  // temperature of a failed conversion
};

// The setting fields as values.
struct SetMeasValues {
  unsigned interval = 0;
  int autosave = 0;
  unsigned averages = 0;
  double errorValue = 0.0;
};

enum class SetMeasField { None, Interval, Autosave, Averages, ErrorValue };

struct SetMeasCheck {
  SetMeasField bad = SetMeasField::None;  // the first field in screen order that is wrong
  std::string message;                    // names that field and what it takes
  SetMeasValues values;                   // valid only when bad is None
};

// Interval and averages are whole numbers from 1 to 255 (one byte for the
// module), the autosave interval a whole number from 0, the error value a
// decimal number ("," or "." as its point) that the configuration file can
// hold (blanks around each are allowed).
SetMeasCheck CheckSetMeasTexts(const SetMeasTexts& texts);

// The values as the fields show them.
SetMeasTexts SetMeasTextsOf(const SetMeasValues& values);
