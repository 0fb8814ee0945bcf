#include "app/dialogs/setmeasfields.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SetMeasFields, LockRule) {
  EXPECT_TRUE(SetMeasUnlocked(true, false));
  EXPECT_FALSE(SetMeasUnlocked(false, false));
  EXPECT_FALSE(SetMeasUnlocked(true, true));
  EXPECT_FALSE(SetMeasUnlocked(false, true));
  EXPECT_STREQ(SetMeasLockText(true, false), "Parameter Freigabe");
  EXPECT_STREQ(SetMeasLockText(false, false), "Parameter Gesperrt - Keine Admin Rechte");
  EXPECT_STREQ(SetMeasLockText(false, true), "Parameter Gesperrt - Keine Admin Rechte");
  EXPECT_STREQ(SetMeasLockText(true, true), "Parameter Gesperrt - Messung l\xE4uft");
}

TEST(SetMeasFields, ValidValuesAreTakenAsTyped) {
  // Outside the printed hints, but what the module can take.
  const SetMeasCheck c = CheckSetMeasTexts({" 255 ", "0", "255", "-99.99"});
  ASSERT_EQ(c.bad, SetMeasField::None) << c.message;
  EXPECT_EQ(c.values.interval, 255u);
  EXPECT_EQ(c.values.autosave, 0);
  EXPECT_EQ(c.values.averages, 255u);
  EXPECT_EQ(c.values.errorValue, -99.99);

  const SetMeasCheck d = CheckSetMeasTexts({"1", "2147483647", "1", "+1e3"});
  ASSERT_EQ(d.bad, SetMeasField::None) << d.message;
  EXPECT_EQ(d.values.autosave, 2147483647);
  EXPECT_EQ(d.values.errorValue, 1000.0);
}

TEST(SetMeasFields, FirstBadFieldIsNamed) {
  const std::string kSixDecimals = "Fehlerwert: Geben Sie eine Zahl mit h\xF6""chstens sechs Nachkommastellen ein.";
  const std::string range = "Geben Sie eine ganze Zahl von 1 bis 255 ein.";
  struct Case {
    SetMeasTexts texts;
    SetMeasField bad;
    std::string message;
  };
  const Case cases[] = {
      {{"0", "10", "4", "1"}, SetMeasField::Interval, "Messintervall [sec]: " + range},
      {{"256", "10", "4", "1"}, SetMeasField::Interval, "Messintervall [sec]: " + range},
      {{"", "10", "4", "1"}, SetMeasField::Interval, "Messintervall [sec]: " + range},
      {{"5s", "10", "4", "1"}, SetMeasField::Interval, "Messintervall [sec]: " + range},
      {{"99999999999999999999999", "10", "4", "1"}, SetMeasField::Interval, "Messintervall [sec]: " + range},
      {{"5", "-1", "300", "x"}, SetMeasField::Autosave,
       "Sicherungs Intervall [min]: Geben Sie eine positive ganze Zahl ein."},
      {{"5", "2147483648", "4", "1"}, SetMeasField::Autosave,
       "Sicherungs Intervall [min]: Geben Sie eine positive ganze Zahl ein."},
      {{"5", "10", "300", "1"}, SetMeasField::Averages, "Mittelwerte pro Messung: " + range},
      {{"5", "10", "0", "1"}, SetMeasField::Averages, "Mittelwerte pro Messung: " + range},
      {{"5", "10", "2.5", "1"}, SetMeasField::Averages, "Mittelwerte pro Messung: " + range},
      {{"5", "10", "4", "-99,9,9"}, SetMeasField::ErrorValue, "Fehlerwert: Geben Sie eine Zahl ein."},
      {{"5", "10", "4", ""}, SetMeasField::ErrorValue, "Fehlerwert: Geben Sie eine Zahl ein."},
      {{"5", "10", "4", "nan"}, SetMeasField::ErrorValue, "Fehlerwert: Geben Sie eine Zahl ein."},
      {{"5", "10", "4", "1e999"}, SetMeasField::ErrorValue, "Fehlerwert: Geben Sie eine Zahl ein."},
      {{"5", "10", "4", "-1e300"}, SetMeasField::ErrorValue, "Fehlerwert: Geben Sie eine Zahl ein."},
      // "%f" in the file would bring these back as other values.
      {{"5", "10", "4", "1e-7"}, SetMeasField::ErrorValue, kSixDecimals},
      {{"5", "10", "4", "-99.9999999"}, SetMeasField::ErrorValue, kSixDecimals},
  };
  for (const Case& c : cases) {
    const SetMeasCheck r = CheckSetMeasTexts(c.texts);
    EXPECT_EQ(r.bad, c.bad) << c.texts.interval << "|" << c.texts.autosave << "|" << c.texts.averages << "|" << c.texts.errorValue;
    EXPECT_EQ(r.message, c.message);
  }
}

TEST(SetMeasFields, ShownValuesReadBackUnchanged) {
  const SetMeasValues v{60, 10, 3, -99.99};
  const SetMeasTexts t = SetMeasTextsOf(v);
  EXPECT_EQ(t.interval, "60");
  EXPECT_EQ(t.autosave, "10");
  EXPECT_EQ(t.averages, "3");
  EXPECT_EQ(t.errorValue, "-99.99");
  for (double d : {0.1, -273.15, 1e-6, 123456.789}) {
    const SetMeasCheck c = CheckSetMeasTexts(SetMeasTextsOf({1, 0, 1, d}));
    ASSERT_EQ(c.bad, SetMeasField::None) << d;
    EXPECT_EQ(c.values.errorValue, d);
  }
}

}  // namespace
