// The queue between the sender and the synthesizer's renderer: due order,
// the order of sending among equals, messages that play at once, overflow.
#include "backends/DueEventQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tirilo {

namespace {

std::vector<std::uint32_t> Take(TDueEventQueue& q, std::int64_t until)
{
    std::vector<std::uint32_t> out;
    q.TakeDue(until, [&](std::uint32_t m) { out.push_back(m); });
    return out;
}

using Messages = std::vector<std::uint32_t>;

TEST(DueEventQueue, HandsOverByDueTimeAndSendingOrder)
{
    TDueEventQueue q(8);
    // Tracks are dispatched one after the other, so a later message may be
    // due earlier; equal times keep the order they were sent in.
    ASSERT_TRUE(q.Push(1, 300));
    ASSERT_TRUE(q.Push(2, 100));
    ASSERT_TRUE(q.Push(3, 300));
    ASSERT_TRUE(q.Push(4, 100));
    EXPECT_EQ(q.NextDue(), 100);
    EXPECT_EQ(Take(q, 99), Messages{});
    EXPECT_EQ(Take(q, 100), (Messages{2, 4}));
    ASSERT_TRUE(q.Push(5, 200));
    EXPECT_EQ(Take(q, 1000), (Messages{5, 1, 3}));
    EXPECT_EQ(q.NextDue(), TDueEventQueue::Never);
}

TEST(DueEventQueue, AMessageForNowComesAfterEverythingSentBeforeIt)
{
    TDueEventQueue q(8);
    // Silencing at the end of a song must not be followed by notes still
    // waiting for their time.
    ASSERT_TRUE(q.Push(1, 500));
    ASSERT_TRUE(q.Push(2, 400));
    ASSERT_TRUE(q.Push(3, TDueEventQueue::Now));
    ASSERT_TRUE(q.Push(4, 450));
    EXPECT_EQ(Take(q, 0), (Messages{2, 1, 3}));
    EXPECT_EQ(Take(q, 450), Messages{4});
}

TEST(DueEventQueue, FullQueueRefusesAndAStalledRendererLosesNothing)
{
    TDueEventQueue q(3);
    for (std::uint32_t m = 1; m <= 3; ++m)
        ASSERT_TRUE(q.Push(m, 100 * m));
    EXPECT_FALSE(q.Push(4, 50));
    EXPECT_EQ(q.NextDue(), 100); // moves the ring's messages aside
    // The waiting list is full too: the earliest goes out early to make room.
    for (std::uint32_t m = 4; m <= 6; ++m)
        ASSERT_TRUE(q.Push(m, 1000 + m));
    EXPECT_EQ(Take(q, 0), (Messages{1, 2, 3}));
    EXPECT_EQ(Take(q, 2000), (Messages{4, 5, 6}));
    ASSERT_TRUE(q.Push(7, 1));
    q.Clear();
    EXPECT_EQ(Take(q, 2000), Messages{});
}

} // namespace

} // namespace tirilo
