#pragma once
// Faults that come back again and again over a long run (a disk that answers
// late every few seconds, a module that drops out, values that the poll
// misses) must not fill the report file: it takes no more lines once full,
// and a week of one such fault would silence every later failure. So the
// first occurrence after an hour without one is written on its own; later
// ones are counted, and the count is written once an hour and when the watch
// ends. Each fault then costs a few lines an hour at most, whatever it does.
//
// Times are milliseconds on the monotonic clock, handed in by the caller, so
// that a test can drive them.

#include <cstdint>
#include <optional>
#include <vector>

class CRecurringFault {
 public:
  // An hour without the fault: its next occurrence is news again.
  static constexpr std::int64_t kQuietMs = 3600 * 1000;
  // Counted occurrences wait at most this long for their line.
  static constexpr std::int64_t kSummaryMs = 3600 * 1000;

  // It occurs now: true when it gets a line of its own, false when it is
  // counted for the next summary.
  bool Occurs(std::int64_t nowMs);
  // It was seen until now (an outage that lasted): the quiet hour runs from here.
  void SeenUntil(std::int64_t nowMs) { m_lastMs = nowMs; }
  // Counted occurrences waiting for their summary.
  int Counted() const { return m_nCounted; }
  // Counted occurrences wait, the first of them an hour or more.
  bool SummaryDue(std::int64_t nowMs) const { return m_nCounted > 0 && nowMs >= m_summaryDueMs; }
  // The counted occurrences go into a summary now: their number; counting
  // starts anew.
  int TakeCounted();

 private:
  std::optional<std::int64_t> m_lastMs;  // the last occurrence, or when it was last seen
  int m_nCounted = 0;
  std::int64_t m_summaryDueMs = 0;
};

// A fault that lasts a while (a write that does not come back, a module that
// does not answer) and ends again: an outage. An outage that is written on
// its own has its end written too; counted ones go into the summary with the
// longest of them. A summary that falls due during a counted outage waits
// for its end, unless it lasts long: then the summary names it as going on,
// and its end gets a line as well.
class CRecurringOutage {
 public:
  // A counted outage that lasts this long is named in a summary that falls
  // due meanwhile.
  static constexpr std::int64_t kLongMs = 10 * 60 * 1000;

  struct News {
    enum Kind { kBegan, kEnded, kSummary } kind;
    int seconds;  // kBegan: out so far; kEnded: how long it lasted; kSummary: the longest counted
    int count;    // kSummary: the outages counted
    int ongoing;  // kSummary: seconds of the outage going on now; -1 when none is
  };

  // Whether the fault is out now, and since when: the news due now.
  void Update(bool out, std::int64_t sinceMs, std::int64_t nowMs, std::vector<News>* news);
  // The outage ends without a line of its own: something else tells what
  // became of it (a write that failed at last).
  void Drop(std::int64_t nowMs);
  // The watch ends (the file is closed): an outage ends, and whatever was
  // counted goes out.
  void Finish(std::int64_t nowMs, std::vector<News>* news);
  // Whatever was counted goes out now, as when its hour is up; an outage
  // goes on (the program ends while it lasts).
  void Summary(std::int64_t nowMs, std::vector<News>* news);

  bool IsOut() const { return m_bOut; }
  // An outage ended less than ms ago: the fault has not yet kept away for long.
  bool EndedWithin(std::int64_t nowMs, std::int64_t ms) const;

 private:
  void End(std::int64_t nowMs, std::vector<News>* news);
  void Summarise(std::int64_t nowMs, std::vector<News>* news);

  CRecurringFault m_fault;
  bool m_bOut = false;
  bool m_bTold = false;         // the outage going on has had a line
  std::int64_t m_sinceMs = 0;   // since when it is out
  std::int64_t m_longestMs = 0; // of the counted outages that ended
  std::optional<std::int64_t> m_endedMs;
};
