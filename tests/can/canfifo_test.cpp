/*
 * Checks the two ring FIFOs of CAN records, the 1000-slot CCanFifo and the 100-slot CCmdFifo, by
 * running one typed suite over both. MakeMsg gives each number a distinct record and Same compares
 * records byte for byte, so a popped frame can be matched to the push it came from. The tests read
 * the head, tail and push count directly. They expect a ring to hold one frame fewer than it has
 * slots, both indices to stay below kSlots, and the push count to wrap as a 16-bit value.
 */
#include "can/canfifo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <type_traits>

namespace {

// The record is copied as a block between the CAN library, the FIFOs and the
// request queue, so its layout is fixed.
static_assert(sizeof(CanMsg) == 24);
static_assert(std::is_trivially_copyable_v<CanMsg>);
static_assert(std::is_same_v<decltype(CanMsg::id), std::int32_t>);
static_assert(sizeof(CanMsg::data) == 8);
static_assert(sizeof(CCanFifo::m_Slots) == 1000 * sizeof(CanMsg));
static_assert(sizeof(CCmdFifo::m_Slots) == 100 * sizeof(CanMsg));

// Every field follows from n, so two numbers give different records; dlc is n % 9 to stay within
// 0..8, e.g. n = 10 gives dlc 1, flags 30, time 70.
CanMsg MakeMsg(int n) {
  CanMsg m{};
  m.id = n;
  for (int i = 0; i < 8; ++i) m.data[i] = static_cast<BYTE>(n + i);
  m.dlc = static_cast<DWORD>(n % 9);
  m.flags = static_cast<DWORD>(n * 3);
  m.time = static_cast<DWORD>(n * 7);
  return m;
}

// Compares all 24 bytes, so a frame that came back with any field changed counts as different.
bool Same(const CanMsg& a, const CanMsg& b) { return std::memcmp(&a, &b, sizeof(CanMsg)) == 0; }

template <typename Fifo>
class RingFifoTest : public ::testing::Test {
 protected:
  // Heap: the 1000-slot FIFO is 24 KB.
  std::unique_ptr<Fifo> fifo = std::make_unique<Fifo>();
  // One slot stays unused to tell a full ring from an empty one: 999 frames for CCanFifo, 99 for
  // CCmdFifo.
  static constexpr int kCap = static_cast<int>(Fifo::kSlots) - 1;
};

using FifoTypes = ::testing::Types<CCanFifo, CCmdFifo>;
TYPED_TEST_SUITE(RingFifoTest, FifoTypes);

TYPED_TEST(RingFifoTest, StartsEmptyAndPopLeavesOutputAlone) {
  auto& f = *this->fifo;
  EXPECT_EQ(f.NotEmpty(), 0);
  EXPECT_EQ(f.m_nHead, 0);
  EXPECT_EQ(f.m_nTail, 0);
  EXPECT_EQ(f.m_nPushCount, 0);
  CanMsg out = MakeMsg(42);
  // An empty pop returns 0 and must not write to the output record.
  EXPECT_EQ(f.Pop(&out), 0);
  EXPECT_TRUE(Same(out, MakeMsg(42)));
}

TYPED_TEST(RingFifoTest, HoldsOneLessThanSlotsAndDropsWhenFull) {
  auto& f = *this->fifo;
  const int cap = this->kCap;
  for (int i = 0; i < cap; ++i) { CanMsg m = MakeMsg(i); ASSERT_EQ(f.Push(&m), 1) << i; }
  CanMsg extra = MakeMsg(9999);
  // A push into a full ring returns -1 and is not counted.
  EXPECT_EQ(f.Push(&extra), -1);
  EXPECT_EQ(f.m_nPushCount, cap);

  // A pop frees one slot, which the next push takes again.
  CanMsg out{};
  ASSERT_EQ(f.Pop(&out), 1);
  EXPECT_TRUE(Same(out, MakeMsg(0)));
  EXPECT_EQ(f.Push(&extra), 1);
  EXPECT_EQ(f.Push(&extra), -1);

  for (int i = 1; i < cap; ++i) {
    ASSERT_EQ(f.Pop(&out), 1);
    ASSERT_TRUE(Same(out, MakeMsg(i))) << i;
  }
  ASSERT_EQ(f.Pop(&out), 1);
  EXPECT_TRUE(Same(out, extra));
  EXPECT_EQ(f.NotEmpty(), 0);
  EXPECT_EQ(f.Pop(&out), 0);
}

TYPED_TEST(RingFifoTest, WrapsAroundKeepingOrder) {
  auto& f = *this->fifo;
  // For CCmdFifo this is 207 pushes, so head and tail each pass the end twice.
  const int rounds = static_cast<int>(TypeParam::kSlots) * 2 + 7;
  bool wrapped = false;
  CanMsg out{};
  // Keep three frames in flight so head and tail pass the end at different times.
  for (int i = 0; i < 3; ++i) {
    CanMsg m = MakeMsg(i);
    ASSERT_EQ(f.Push(&m), 1);
  }
  for (int i = 3; i < rounds; ++i) {
    WORD before = f.m_nHead;
    CanMsg m = MakeMsg(i);
    ASSERT_EQ(f.Push(&m), 1);
    // Head only goes down when it wraps, and then it must go from the last slot straight to 0.
    if (f.m_nHead < before) {
      wrapped = true;
      EXPECT_EQ(before, TypeParam::kSlots - 1);
      EXPECT_EQ(f.m_nHead, 0);
    }
    ASSERT_EQ(f.Pop(&out), 1);
    ASSERT_TRUE(Same(out, MakeMsg(i - 3))) << i;
    ASSERT_LT(f.m_nHead, TypeParam::kSlots);
    ASSERT_LT(f.m_nTail, TypeParam::kSlots);
  }
  EXPECT_TRUE(wrapped);
  EXPECT_EQ(f.m_nPushCount, static_cast<WORD>(rounds));
}

TYPED_TEST(RingFifoTest, ClearEmptiesAndZeroes) {
  auto& f = *this->fifo;
  for (int i = 0; i < 5; ++i) {
    CanMsg m = MakeMsg(i + 1);
    f.Push(&m);
  }
  f.Clear();
  EXPECT_EQ(f.NotEmpty(), 0);
  EXPECT_EQ(f.m_nPushCount, 0);
  // Clear zeroes the slots themselves, not only the indices.
  for (const CanMsg& s : f.m_Slots) ASSERT_TRUE(Same(s, CanMsg{}));
}

TEST(CanFifo, PushCountWrapsAt65536) {
  auto f = std::make_unique<CCmdFifo>();
  CanMsg m = MakeMsg(1), out{};
  // 65539 pushes leave a push count of 3, since the count wraps at 65536.
  for (int i = 0; i < 65536 + 3; ++i) {
    ASSERT_EQ(f->Push(&m), 1);
    ASSERT_EQ(f->Pop(&out), 1);
  }
  EXPECT_EQ(f->m_nPushCount, 3);
}

}  // namespace
