#pragma once
// Turns SIGTERM, SIGINT and SIGHUP into one call on the UI thread, so that
// the songbook ends as if its window were closed (the song stops, the device
// closes and finishes its recording, the temporary folder goes) when the
// session ends or someone stops it from a terminal. While it lives, its
// handlers replace the signals' default ones; one at a time.
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace tirilo {

class TTerminationSignals : public QObject {
public:
    explicit TTerminationSignals(std::function<void()> onSignal);
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

private:
    std::function<void()> onSignal_;
    int pipe_[2] = {-1, -1}; // written by the signal handler, read on the UI thread
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tirilo
