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
  // Out from `from` for `length`, then ended by a failure that is told
  // elsewhere: dropped, without an end of its own.
  void Dropped(std::int64_t from, std::int64_t length) {
    Until(from);
    Update(true);
    Until(from + length);
    watch_.Drop(now_);
    out_ = false;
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

struct OutageAt {
  std::int64_t from;
  std::int64_t length;
  bool dropped;  // ended by a failure
};

// These outages in turn, then four hours on and the watch ends: what it told.
std::vector<std::string> Told(const std::vector<OutageAt>& outages) {
  OutageRun run;
  for (const OutageAt& o : outages) {
    if (o.dropped) {
      run.Dropped(o.from, o.length);
    } else {
      run.Outage(o.from, o.length);
    }
  }
  run.Until(4 * kHour);
  run.Finish();
  return run.told;
}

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

// The quiet hour runs from an outage's end, not from its beginning: one of
// 40 minutes and the next 30 minutes after its end (70 after its beginning)
// are a fault that keeps coming back. So also for an outage that ended by a
// failure, and for a counted one.
TEST(RecurringOutage, TheQuietHourRunsFromTheEndOfAnOutage) {
  const struct {
    const char* name;
    std::vector<OutageAt> outages;
    std::vector<std::string> expected;
  } cases[] = {
      {"told, the next 30 min after its end",
       {{0, 40 * kMinute, false}, {70 * kMinute, kMinute, false}},
       {"0: began 0", "2400: ended 2400", "7800: summary 1 longest 60"}},
      {"told, the next an hour after its end",
       {{0, 40 * kMinute, false}, {100 * kMinute, kMinute, false}},
       {"0: began 0", "2400: ended 2400", "6000: began 0", "6060: ended 60"}},
      {"told and failed, the next 30 min after",
       {{0, 40 * kMinute, true}, {70 * kMinute, kMinute, false}},
       {"0: began 0", "7800: summary 1 longest 60"}},
      {"told and failed, the next an hour after",
       {{0, 40 * kMinute, true}, {100 * kMinute, kMinute, false}},
       {"0: began 0", "6000: began 0", "6060: ended 60"}},
      {"counted, the next 30 min after its end",
       {{0, kMinute, false}, {10 * kMinute, 40 * kMinute, false}, {80 * kMinute, kMinute, false}},
       {"0: began 0", "60: ended 60", "4200: summary 1 longest 2400", "8400: summary 1 longest 60"}},
      {"counted and failed, the next 30 min after",
       {{0, kMinute, false}, {10 * kMinute, 40 * kMinute, true}, {80 * kMinute, kMinute, false}},
       {"0: began 0", "60: ended 60", "4200: summary 1 longest 2400", "8400: summary 1 longest 60"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Told(c.outages), c.expected);
  }
}

// A summary names the longest of the outages it counts, wherever that one
// came: before shorter ones, before or after one that failed, and beside a
// shorter one going on.
TEST(RecurringOutage, ASummaryNamesTheLongestCountedOutageNotTheLast) {
  const struct {
    const char* name;
    std::vector<OutageAt> outages;
    std::vector<std::string> expected;
  } cases[] = {
      {"a long one, then shorter ones",
       {{0, kMinute, false}, {5 * kMinute, 5 * kMinute, false}, {15 * kMinute, kMinute, false},
        {20 * kMinute, 30 * kSecond, false}},
       {"0: began 0", "60: ended 60", "3900: summary 3 longest 300"}},
      {"a long one, then a shorter one that failed",
       {{0, kMinute, false}, {5 * kMinute, 5 * kMinute, false}, {15 * kMinute, kMinute, true}},
       {"0: began 0", "60: ended 60", "3900: summary 2 longest 300"}},
      {"a long one that failed, then a shorter one",
       {{0, kMinute, false}, {5 * kMinute, 5 * kMinute, true}, {15 * kMinute, kMinute, false}},
       {"0: began 0", "60: ended 60", "3900: summary 2 longest 300"}},
      {"a long one, then a shorter one going on at the summary",
       {{0, kMinute, false}, {5 * kMinute, 30 * kMinute, false}, {50 * kMinute, kHour, false}},
       {"0: began 0", "60: ended 60", "3900: summary 2 longest 1800 ongoing 900", "6600: ended 3600"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Told(c.outages), c.expected);
  }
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

// Whatever the fault does for a week, it gets the lines the rule gives and
// no more: an outage that is news has its beginning and its end; counted ones
// go into a summary an hour after the first of them (a short one going on then
// is waited for), and the rest into the last one when the watch ends; a
// counted one that goes on long at its summary has its end told too.
TEST(RecurringOutage, AWeekOfAnyPatternGivesAFewLinesAnHourAtMost) {
  const struct {
    const char* name;
    std::int64_t period;
    std::int64_t length;
    std::size_t lines;
  } patterns[] = {
      // The first and its end; summaries at 3611 s and every 3608 s after
      // (the next one counted begins 8 s after a summary): 167 in the week,
      // and the last.
      {"every write just over the bound", 11 * kSecond, kSecond, 2 + 167 + 1},
      // Summaries fall due as an outage begins: at 3610 s and every hour after, 167; and the last.
      {"out most of the time", 10 * kSecond, 9900, 2 + 167 + 1},
      // Summaries fall due 2 s into an outage and wait for its end: at 3610 s
      // and every 3605 s after, 167; and the last.
      {"every summary falls due during a short outage", 7 * kSecond, 5 * kSecond, 2 + 167 + 1},
      // Each begins an hour after the last one's end: 165 outages told.
      {"a minute out every 61 minutes", 61 * kMinute, kMinute, 165 * 2},
      // The first told; each of the 164 others counted, named as going on at
      // its summary and its end told.
      {"an hour out every 61 minutes", 61 * kMinute, 60 * kMinute, 2 + 164 * 2},
      // The first told; each of the 167 others counted, its summary as the
      // next begins (the last at the week's end).
      {"half an hour out, half in", kHour, 30 * kMinute, 2 + 167},
      // Each begins an hour after the last one's end: 56 outages told.
      {"out for two hours every three", 3 * kHour, 2 * kHour, 56 * 2},
  };
  constexpr std::int64_t kWeek = 7 * 24 * kHour;
  for (const auto& p : patterns) {
    SCOPED_TRACE(p.name);
    OutageRun run;
    for (std::int64_t t = 0; t + p.period <= kWeek; t += p.period) run.Outage(t, p.length);
    run.Until(kWeek);
    run.Finish();
    EXPECT_EQ(run.told.size(), p.lines);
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
