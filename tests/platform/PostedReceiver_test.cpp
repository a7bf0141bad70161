#include "platform/PostedReceiver.h"

#include "support/CoreApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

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

} // namespace tirilo
