#include "base/PostedReceiver.h"

#include "support/CoreApplication.h"
#include "support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <numeric>
#include <vector>

namespace tirilo {

TEST(PostedReceiver, ReceiversWithoutEndEachGetOnlyTheirOwnNotifications)
{
    EnsureCoreApplication();
    // More receivers than Qt has event type numbers, as a long run that
    // makes a melody component per song could have.
    for (int i = 0; i < 70000; ++i)
        TPostedReceiver passing([](QEvent*) {});
    std::vector<quintptr> first, second;
    TPostedReceiver a([&](QEvent* e) { first.push_back(static_cast<TPostedReceiver::Notification*>(e)->word); });
    TPostedReceiver b([&](QEvent* e) { second.push_back(static_cast<TPostedReceiver::Notification*>(e)->word); });
    EXPECT_GE(a.Type(), QEvent::User);
    EXPECT_LE(a.Type(), QEvent::MaxUser);
    a.Post(1);
    b.Post(2);
    a.Post(3);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(first, (std::vector<quintptr>{1, 3}));
    EXPECT_EQ(second, (std::vector<quintptr>{2}));
}

// A clock posts a tick every 10 ms for minutes: in the steady state neither
// the post nor the delivery may touch the heap, also after a receiver went
// away with notifications still waiting, and a burst larger than the
// notifications' pool still arrives whole and in order.
TEST(PostedReceiver, PostingAllocatesNothingInTheSteadyStateAndBurstsArriveWhole)
{
    EnsureCoreApplication();
    std::vector<quintptr> words;
    words.reserve(1000);
    TPostedReceiver receiver([&](QEvent* e) { words.push_back(static_cast<TPostedReceiver::Notification*>(e)->word); });

    for (quintptr i = 0; i < 1000; ++i)
        receiver.Post(i);
    QCoreApplication::sendPostedEvents();
    std::vector<quintptr> expected(1000);
    std::iota(expected.begin(), expected.end(), quintptr{0});
    EXPECT_EQ(words, expected);

    {
        TPostedReceiver leaving([](QEvent*) { ADD_FAILURE() << "delivered after its receiver went away"; });
        for (int i = 0; i < 100; ++i)
            leaving.Post(1);
    }
    QCoreApplication::sendPostedEvents();

    for (int warm = 0; warm < 10; ++warm) {
        receiver.Post();
        QCoreApplication::sendPostedEvents();
    }
    words.clear();
    StartCountingAllocations();
    for (quintptr i = 0; i < 500; ++i) {
        receiver.Post(i);
        if (i % 2 == 1) // two waiting at a time, as when the UI thread is late
            QCoreApplication::sendPostedEvents();
    }
    const long allocations = StopCountingAllocations();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(words.size(), 500u);
}

} // namespace tirilo
