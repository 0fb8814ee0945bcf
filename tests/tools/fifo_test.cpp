#include "tools_source/fifo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "tools_source/logfile.h"

namespace {

enum class Op { Put, Get, CommitWrite, RollbackWrite, CommitRead, RollbackRead };

struct Step {
  Op op;
  const char* bytes;  // Put: the bytes written; Get: what dst holds afterwards
  int arg;            // Put: mode; Get: 1 for tentative
  int result;         // Put/Get result
  int count;          // committed bytes held afterwards
};

struct Scenario {
  const char* name;
  std::vector<Step> steps;
};

constexpr int kSize = 8;  // holds at most 7 bytes

// Runs the steps on a new ring of kSize bytes; a Get reads as many bytes as
// its expected text is long into a buffer of dots.
void RunScenario(const Scenario& sc) {
  CFifo fifo;
  ASSERT_EQ(0, fifo.Create(kSize));
  for (size_t i = 0; i < sc.steps.size(); i++) {
    const Step& s = sc.steps[i];
    SCOPED_TRACE(std::string(sc.name) + ", step " + std::to_string(i + 1));
    const DWORD nErrors = g_LogFile.GetErrorCount();
    const int n = static_cast<int>(std::strlen(s.bytes));
    switch (s.op) {
      case Op::Put:
        EXPECT_EQ(s.result, fifo.Put(reinterpret_cast<const BYTE*>(s.bytes), n, s.arg));
        break;
      case Op::Get: {
        std::string dst(static_cast<size_t>(n), '.');
        EXPECT_EQ(s.result, fifo.Get(reinterpret_cast<BYTE*>(dst.data()), n, s.arg));
        // A refused read leaves dst as it was.
        EXPECT_EQ(s.result == 0 ? std::string(s.bytes) : std::string(static_cast<size_t>(n), '.'), dst);
        break;
      }
      case Op::CommitWrite: fifo.CommitWrite(); break;
      case Op::RollbackWrite: fifo.RollbackWrite(); break;
      case Op::CommitRead: fifo.CommitRead(); break;
      case Op::RollbackRead: fifo.RollbackRead(); break;
    }
    EXPECT_EQ(s.count, fifo.GetCount());
    EXPECT_EQ(s.count != 0, fifo.HasData() != FALSE);
    // Every refusal leaves one report line.
    EXPECT_EQ(nErrors + (s.result == -3 ? 1u : 0u), g_LogFile.GetErrorCount());
  }
}

constexpr int kNew = CFifo::PUT_NEW;
constexpr int kCont = CFifo::PUT_CONTINUE;
constexpr int kAt = CFifo::PUT_AT;

class FifoScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(FifoScenario, Runs) { RunScenario(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, FifoScenario,
    ::testing::Values(
        Scenario{"full ring takes seven bytes, refuses the eighth",
                 {{Op::Put, "abcdefg", kNew, 0, 7},
                  {Op::Put, "h", kNew, -3, 7},
                  {Op::Put, "", kNew, 7, 7},
                  {Op::Get, "abcdefg", 0, 0, 0}}},
        Scenario{"read of all bytes empties, one more is refused",
                 {{Op::Put, "abc", kNew, 0, 3},
                  {Op::Get, "abcd", 0, -3, 3},
                  {Op::Get, "abc", 0, 0, 0},
                  {Op::Get, "..", 0, 0, 0}}},  // empty: 0 and dst untouched
        Scenario{"empty ring reads nothing",
                 {{Op::Get, "..", 0, 0, 0}, {Op::Get, "..", 1, 0, 0}}},
        Scenario{"wrapping data come back in order",
                 {{Op::Put, "abcde", kNew, 0, 5},
                  {Op::Get, "abcde", 0, 0, 0},
                  {Op::Put, "fghijkl", kNew, 5, 7},
                  {Op::Put, "m", kNew, -3, 7},
                  {Op::Get, "fgh", 0, 0, 4},
                  {Op::Put, "mno", kNew, 4, 7},
                  {Op::Get, "ijklmno", 0, 0, 0}}},
        Scenario{"tentative write rolled back",
                 {{Op::Put, "ab", kNew, 0, 2},
                  {Op::Put, "cd", kCont, 2, 2},
                  {Op::Put, "ef", kCont, 4, 2},
                  {Op::RollbackWrite, "", 0, 0, 2},
                  {Op::Get, "ab", 0, 0, 0},
                  {Op::Get, "..", 0, 0, 0}}},
        Scenario{"tentative write committed",
                 {{Op::Put, "ab", kCont, 0, 0},
                  {Op::Put, "cdefg", kCont, 2, 0},
                  {Op::Put, "h", kCont, -3, 0},
                  {Op::CommitWrite, "", 0, 0, 7},
                  {Op::Get, "abcdefg", 0, 0, 0}}},
        Scenario{"new write drops an uncommitted one",
                 {{Op::Put, "ab", kCont, 0, 0},
                  {Op::Put, "xy", kNew, 0, 2},
                  {Op::Get, "xy", 0, 0, 0}}},
        Scenario{"tentative read rolled back",
                 {{Op::Put, "abcd", kNew, 0, 4},
                  {Op::Get, "ab", 1, 0, 4},
                  {Op::Get, "cd", 1, 0, 4},
                  {Op::Get, "e", 1, -3, 4},
                  {Op::RollbackRead, "", 0, 0, 4},
                  {Op::Get, "abcd", 0, 0, 0}}},
        Scenario{"tentative read committed",
                 {{Op::Put, "abcd", kNew, 0, 4},
                  {Op::Get, "abc", 1, 0, 4},
                  {Op::CommitRead, "", 0, 0, 1},
                  {Op::Get, "d", 0, 0, 0}}},
        Scenario{"patch one byte at a position",
                 {{Op::Put, "abc", kNew, 0, 3},
                  {Op::Put, "X", kAt, 1, 3},
                  {Op::Get, "aXc", 0, 0, 0}}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return "Case" + std::to_string(info.index); });

// A continued write and a continued read must be measured from their own
// tentative positions, not from the committed ones.
TEST(Fifo, TentativeWriteDoesNotOverrunUnreadBytes) {
  RunScenario({"tentative write past the read position",
       {{Op::Put, "abcde", kNew, 0, 5},
        {Op::Get, "abc", 0, 0, 2},  // read at 3, write at 5
        {Op::Put, "fgh", kCont, 5, 2},  // fills to the end of the ring
        {Op::Put, "ijk", kCont, -3, 2},  // would run over "d" at 3
        {Op::Put, "ij", kCont, 0, 2},
        {Op::CommitWrite, "", 0, 0, 7},
        {Op::Get, "defghij", 0, 0, 0}}});
}

TEST(Fifo, TentativeReadDoesNotPassWrittenBytes) {
  RunScenario({"tentative read past the write position",
       {{Op::Put, "abcdef", kNew, 0, 6},
        {Op::Get, "abcdef", 0, 0, 0},
        {Op::Put, "ghij", kNew, 6, 4},  // wraps: write at 2
        {Op::Get, "gh", 1, 0, 4},  // tentative read at 0
        {Op::Get, "ijc", 1, -3, 4},  // "c" is stale, never written in this round
        {Op::Get, "ij", 1, 0, 4},
        {Op::CommitRead, "", 0, 0, 0}}});
}

TEST(Fifo, RefusesNegativeSizesAndPositions) {
  CFifo fifo;
  const BYTE b[1] = {'x'};
  EXPECT_EQ(-3, fifo.Put(b, 1, CFifo::PUT_NEW)) << "no ring yet";
  EXPECT_EQ(-1, fifo.Create(-1));
  EXPECT_EQ(-1, fifo.Create(CFifo::FIFO_STORE_SIZE + 1));
  ASSERT_EQ(0, fifo.Create(kSize));
  EXPECT_EQ(-3, fifo.Put(b, -1, CFifo::PUT_NEW));
  EXPECT_EQ(-1, fifo.Put(b, -1, CFifo::PUT_AT));
  EXPECT_EQ(-1, fifo.Put(b, kSize, CFifo::PUT_AT));
  EXPECT_EQ(kSize - 1, fifo.Put(b, kSize - 1, CFifo::PUT_AT));
  EXPECT_EQ(0, fifo.Put(b, 1, CFifo::PUT_NEW));
  BYTE d[1] = {0};
  EXPECT_EQ(-3, fifo.Get(d, -1, FALSE));
  EXPECT_EQ(1, fifo.GetCount());
}

// The ring points into the object's own storage; a copy would write into another object's.
static_assert(!std::is_copy_constructible_v<CFifo> && !std::is_copy_assignable_v<CFifo>);

TEST(Fifo, CreateEmptiesTheRing) {
  CFifo fifo;
  ASSERT_EQ(0, fifo.Create(CFifo::FIFO_STORE_SIZE));
  const std::vector<BYTE> big(100, 'a');
  ASSERT_EQ(0, fifo.Put(big.data(), 100, CFifo::PUT_NEW));
  ASSERT_EQ(100, fifo.Put(big.data(), 3, CFifo::PUT_CONTINUE));
  BYTE d[10];
  ASSERT_EQ(0, fifo.Get(d, 10, TRUE));
  // A refused size leaves the ring as it was.
  EXPECT_EQ(-1, fifo.Create(CFifo::FIFO_STORE_SIZE + 1));
  EXPECT_EQ(100, fifo.GetCount());

  // Positions beyond a smaller ring would be out of its bounds.
  ASSERT_EQ(0, fifo.Create(kSize));
  EXPECT_FALSE(fifo.HasData());
  fifo.CommitWrite();
  fifo.CommitRead();
  EXPECT_EQ(0, fifo.GetCount());
  const BYTE src[] = "abcdefg";
  EXPECT_EQ(0, fifo.Put(src, 7, CFifo::PUT_NEW));
  BYTE out[8] = {};
  EXPECT_EQ(0, fifo.Get(out, 7, FALSE));
  EXPECT_STREQ("abcdefg", reinterpret_cast<const char*>(out));
}

}  // namespace
