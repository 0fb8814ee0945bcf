// Every number field of the program takes the decimal comma as the point.

#include "app/dialogs/decimaltext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/dialogs/gridresultchan.h"
#include "app/dialogs/setmeasfields.h"

namespace {

TEST(NumberFields, EveryDecimalFieldTakesCommaAndPointAlike) {
  struct Field {
    const char* name;
    std::function<bool(const std::string&, double*)> take;
  };
  const Field fields[] = {
      {"R0", [](const std::string& t, double* v) { return ParseR0Text(t.c_str(), v) != 0; }},
      {"Fehlerwert",
       [](const std::string& t, double* v) {
         const SetMeasCheck c = CheckSetMeasTexts({"1", "0", "1", t});
         *v = c.values.errorValue;
         return c.bad == SetMeasField::None;
       }},
  };
  struct Case {
    const char* comma;
    const char* point;
    double value;
  };
  const Case cases[] = {{"100,5", "100.5", 100.5}, {" 12,25 ", "12.25", 12.25}, {",5", ".5", 0.5},
                        {"1,5e2", "1.5e2", 150.0}, {"+7,", "+7.", 7.0}};
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    for (const Case& c : cases) {
      double comma = 0.0, point = 0.0;
      EXPECT_TRUE(f.take(c.comma, &comma)) << c.comma;
      EXPECT_TRUE(f.take(c.point, &point)) << c.point;
      EXPECT_EQ(comma, c.value) << c.comma;
      EXPECT_EQ(point, c.value) << c.point;
    }
    // One point only, and no thousands.
    for (const char* bad : {"1,5,1", "1.000,5", "1,5.0", ",", "12,5x"}) {
      double v = 0.0;
      EXPECT_FALSE(f.take(bad, &v)) << bad;
    }
  }
  double v = 0.0;
  EXPECT_TRUE(fields[1].take("-12,5", &v));
  EXPECT_EQ(v, -12.5);
  for (const char* bad : {"inf", "-nan", "0x1p3", "1e999", "--1", "1 000"}) EXPECT_FALSE(ParseDecimalText(bad, &v)) << bad;
}

}  // namespace
