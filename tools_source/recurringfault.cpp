/*
 * Decides which fault occurrences and outages get a line of their own, and folds the rest into
 * hourly summaries. CRecurringOutage follows one outage at a time and reports its starts and ends
 * to a CRecurringFault; the Occurs and SeenUntil stamps decide between news and counting. Every
 * line is appended to the caller's news vector.
 */
#include "tools_source/recurringfault.h"

#include <algorithm>
#include <climits>

namespace {

// Negative spans become 0, and spans beyond INT_MAX seconds become INT_MAX.
int Seconds(std::int64_t ms) { return static_cast<int>(std::clamp<std::int64_t>(ms / 1000, 0, INT_MAX)); }

}  // namespace

bool CRecurringFault::Occurs(std::int64_t nowMs) {
  const bool news = !m_lastMs || nowMs - *m_lastMs >= kQuietMs;
  m_lastMs = nowMs;
  if (news) return true;
  // Only the first counted occurrence sets the deadline: counted at 10 min after a line at 0, the
  // summary falls due at 70 min.
  if (m_nCounted == 0) m_summaryDueMs = nowMs + kSummaryMs;
  if (m_nCounted < INT_MAX) ++m_nCounted;
  return false;
}

int CRecurringFault::TakeCounted() {
  const int n = m_nCounted;
  m_nCounted = 0;
  return n;
}

void CRecurringOutage::Update(bool out, std::int64_t sinceMs, std::int64_t nowMs, std::vector<News>* news) {
  if (out && !m_bOut) {
    m_bOut = true;
    m_sinceMs = sinceMs;
    // sinceMs may lie before nowMs, so kBegan reports the time already spent out.
    m_bTold = m_fault.Occurs(nowMs);
    if (m_bTold) news->push_back({News::kBegan, Seconds(nowMs - m_sinceMs), 0, -1});
  } else if (!out && m_bOut) {
    End(nowMs, news);
  }
  // A short outage is waited for, so that its end needs no line of its own.
  const bool waitForEnd = m_bOut && !m_bTold && nowMs - m_sinceMs < kLongMs;
  if (m_fault.SummaryDue(nowMs) && !waitForEnd) Summarise(nowMs, news);
}

void CRecurringOutage::Drop(std::int64_t nowMs) {
  if (!m_bOut) return;
  m_bOut = false;
  m_fault.SeenUntil(nowMs);
  if (!m_bTold) m_longestMs = std::max(m_longestMs, nowMs - m_sinceMs);
}

void CRecurringOutage::Finish(std::int64_t nowMs, std::vector<News>* news) {
  if (m_bOut) End(nowMs, news);
  Summary(nowMs, news);
}

void CRecurringOutage::Summary(std::int64_t nowMs, std::vector<News>* news) {
  if (m_fault.Counted() > 0) Summarise(nowMs, news);
}

bool CRecurringOutage::EndedWithin(std::int64_t nowMs, std::int64_t ms) const {
  return !m_bOut && m_endedMs && nowMs - *m_endedMs < ms;
}

void CRecurringOutage::End(std::int64_t nowMs, std::vector<News>* news) {
  m_bOut = false;
  m_endedMs = nowMs;
  m_fault.SeenUntil(nowMs);
  const std::int64_t lasted = nowMs - m_sinceMs;
  if (m_bTold) {
    news->push_back({News::kEnded, Seconds(lasted), 0, -1});
  } else {
    m_longestMs = std::max(m_longestMs, lasted);
  }
}

void CRecurringOutage::Summarise(std::int64_t nowMs, std::vector<News>* news) {
  const bool ongoing = m_bOut && !m_bTold;
  // A counted outage that is still running competes with the ended ones for the longest.
  const std::int64_t longest = ongoing ? std::max(m_longestMs, nowMs - m_sinceMs) : m_longestMs;
  news->push_back({News::kSummary, Seconds(longest), m_fault.TakeCounted(), ongoing ? Seconds(nowMs - m_sinceMs) : -1});
  m_longestMs = 0;
  // Named as going on: its end is told too.
  if (ongoing) m_bTold = true;
}
