#include "tools_source/recurringfault.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;

using News = CRecurringOutage::News;

std::string Text(const News& n) {
  switch (n.kind) {
    case News::kBegan: return "began " + std::to_string(n.seconds);
    case News::kEnded: return "ended " + std::to_string(n.seconds);
    case News::kSummary:
      return "summary " + std::to_string(n.count) + " longest " + std::to_string(n.seconds) +
             (n.ongoing >= 0 ? " ongoing " + std::to_string(n.ongoing) : "");
  }
  return "";
}

// An outage watch driven in 100 ms steps, as the cycle drives it, by a
// pattern of outages; what it tells, with the time it told it.
class OutageRun {
 public:
  // Out from `from` for `length`.
  void Outage(std::int64_t from, std::int64_t length) {
    Until(from);
    Update(true);
    Until(from + length);
    Update(false);
  }
  // Steps on to t without an outage beginning or ending.
  void Until(std::int64_t t) {
    while (now_ + kStep <= t) {
      now_ += kStep;
      Update(out_);
    }
    now_ = t;
  }
  void Finish() { Take([&](std::vector<News>* news) { watch_.Finish(now_, news); }); }

  std::vector<std::string> told;
  CRecurringOutage watch_;
  std::int64_t now_ = 0;

 private:
  static constexpr std::int64_t kStep = 100;
  void Update(bool out) {
    if (out && !out_) since_ = now_;
    out_ = out;
    Take([&](std::vector<News>* news) { watch_.Update(out_, since_, now_, news); });
  }
  template <typename F>
  void Take(F f) {
    std::vector<News> news;
    f(&news);
    for (const News& n : news) told.push_back(std::to_string(now_ / kSecond) + ": " + Text(n));
  }
  bool out_ = false;
  std::int64_t since_ = 0;
};

}  // namespace

// A disk that answers every write a second late, for three hours: its first
// hang and its end, then once an hour how often it hung and for how long at
// most, and the rest when the watch ends.
TEST(RecurringOutage, FlappingIsToldOnceAndThenCountedHourly) {
  OutageRun run;
  for (std::int64_t t = 10 * kSecond; t < 3 * kHour; t += 11 * kSecond) run.Outage(t, kSecond);
  run.Until(3 * kHour);
  run.Finish();
  const std::vector<std::string> expected = {
      "10: began 0",  "11: ended 1",
      // The first counted hang began at 21 s, the first after that summary at 3629 s.
      "3621: summary 328 longest 1", "7229: summary 328 longest 1", "10800: summary 324 longest 1",
  };
  EXPECT_EQ(run.told, expected);
}

// An hour without the fault makes the next occurrence news again; counted
// ones wait for their hour, which runs from the first of them.
TEST(RecurringOutage, AQuietHourMakesTheNextOutageNewsAgain) {
  OutageRun run;
  run.Outage(0, 2 * kMinute);
  run.Outage(30 * kMinute, 5 * kMinute);   // 28 min after the end: counted
  run.Outage(95 * kMinute, 3 * kMinute);   // 60 min after the last end: news
  run.Outage(100 * kMinute, kMinute);      // counted
  run.Until(4 * kHour);
  run.Finish();
  const std::vector<std::string> expected = {
      "0: began 0",     "120: ended 120",  "5400: summary 1 longest 300", "5700: began 0",
      "5880: ended 180", "9600: summary 1 longest 60",
  };
  EXPECT_EQ(run.told, expected);
}

// A counted outage that still goes on at its summary is named there as
// going on, and its end is told too; one that ends by a failure has no end line
// and no late display.
TEST(RecurringOutage, CountedOutageGoingOnAtItsSummaryHasItsEndTold) {
  OutageRun run;
  run.Outage(0, kMinute);
  run.Outage(10 * kMinute, 3 * kHour);
  run.Finish();
  const std::vector<std::string> expected = {
      "0: began 0",
      "60: ended 60",
      "4200: summary 1 longest 3600 ongoing 3600",
      "11400: ended 10800",
  };
  EXPECT_EQ(run.told, expected);
  EXPECT_TRUE(run.watch_.EndedWithin(run.now_ + 59 * kSecond, kMinute));
  EXPECT_FALSE(run.watch_.EndedWithin(run.now_ + kMinute, kMinute));

  std::vector<News> news;
  CRecurringOutage failed;
  failed.Update(true, 0, 5 * kSecond, &news);
  failed.Drop(6 * kSecond);
  failed.Finish(7 * kSecond, &news);
  ASSERT_EQ(news.size(), 1u);
  EXPECT_EQ(Text(news[0]), "began 5");
  EXPECT_FALSE(failed.IsOut());
  EXPECT_FALSE(failed.EndedWithin(7 * kSecond, kMinute));
}

// A summary that falls due during a short counted outage waits for its end,
// which then needs no line of its own.
TEST(RecurringOutage, SummaryWaitsForTheEndOfAShortOutage) {
  OutageRun run;
  run.Outage(0, kMinute);
  run.Outage(5 * kMinute, kMinute);       // counted: the summary is due at 65 min
  run.Outage(64 * kMinute, 2 * kMinute);  // counted, and out at 65 min
  run.Until(2 * kHour);
  run.Finish();
  const std::vector<std::string> expected = {"0: began 0", "60: ended 60", "3960: summary 2 longest 120"};
  EXPECT_EQ(run.told, expected);
}

// Whatever the fault does for a week, it gets a few lines an hour at most.
TEST(RecurringOutage, AWeekOfAnyPatternGivesAFewLinesAnHourAtMost) {
  const struct {
    const char* name;
    std::int64_t period;
    std::int64_t length;
  } patterns[] = {
      {"every write just over the bound", 11 * kSecond, kSecond},
      {"out most of the time", 10 * kSecond, 9900},
      {"a minute out every 61 minutes", 61 * kMinute, kMinute},
      {"an hour out every 61 minutes", 61 * kMinute, 60 * kMinute},
      {"half an hour out, half in", kHour, 30 * kMinute},
      {"out for two hours every three", 3 * kHour, 2 * kHour},
  };
  constexpr std::int64_t kWeek = 7 * 24 * kHour;
  for (const auto& p : patterns) {
    SCOPED_TRACE(p.name);
    OutageRun run;
    for (std::int64_t t = 0; t + p.period <= kWeek; t += p.period) run.Outage(t, p.length);
    run.Until(kWeek);
    run.Finish();
    EXPECT_LE(run.told.size(), static_cast<std::size_t>(4 * 7 * 24 + 4));
    EXPECT_GE(run.told.size(), 2u);
  }
}

// Occurrences without a length (values the poll missed).
TEST(RecurringFault, FirstOfAnHourIsNewsTheOthersAreCounted) {
  CRecurringFault fault;
  EXPECT_TRUE(fault.Occurs(0));
  EXPECT_FALSE(fault.Occurs(10 * kMinute));
  EXPECT_FALSE(fault.Occurs(50 * kMinute));
  EXPECT_EQ(fault.Counted(), 2);
  EXPECT_FALSE(fault.SummaryDue(70 * kMinute - 1));
  EXPECT_TRUE(fault.SummaryDue(70 * kMinute));
  EXPECT_EQ(fault.TakeCounted(), 2);
  EXPECT_FALSE(fault.SummaryDue(10 * kHour));
  // An hour after the last one: news again.
  EXPECT_TRUE(fault.Occurs(50 * kMinute + kHour));
}
