#include "system/TerminationSignals.h"

#include "support/CoreApplication.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <csignal>

namespace tirilo {

TEST(TerminationSignals, EachSignalBecomesOneCallOnTheEventLoopAndTheDefaultsReturn)
{
    EnsureCoreApplication();
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        int calls = 0;
        {
            TTerminationSignals watch([&calls] { ++calls; });
            // Two signals before the loop runs: one pending request.
            std::raise(signal);
            std::raise(signal);
            EXPECT_EQ(calls, 0);
            // A generous bound only to end a broken test, not a timing check.
            for (QDeadlineTimer deadline(10000); calls == 0 && !deadline.hasExpired();)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QCoreApplication::processEvents();
            EXPECT_EQ(calls, 1);
        }
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}

} // namespace tirilo
