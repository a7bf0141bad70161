#pragma once
// Messages handed from one sending thread to one rendering thread, each with
// the time it is due, so that the renderer can start it at the right sample.
// The sender never waits and nothing is allocated after construction.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace tirilo {

class TDueEventQueue {
public:
    // Due time of a message that plays at once, after every message sent
    // before it.
    static constexpr std::int64_t Now = std::numeric_limits<std::int64_t>::min();
    // NextDue when nothing is waiting.
    static constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::max();

    // `capacity`: messages in flight at most (sent and not yet taken).
    explicit TDueEventQueue(std::size_t capacity = 1024);

    // Sending thread. `due`: nanoseconds of the renderer's time line, or
    // Now. False when the queue is full; the message is then not queued.
    bool Push(std::uint32_t message, std::int64_t due);

    // Rendering thread: hands every message due at or before `until` to
    // `apply`, earliest first; messages due at the same time keep the order
    // they were sent in. A message sent with Now first hands over every
    // message sent before it, then itself.
    template <class Apply> void TakeDue(std::int64_t until, Apply&& apply);
    // Rendering thread: the earliest due time waiting, or Never.
    std::int64_t NextDue();
    // Rendering thread: forgets every message.
    void Clear();

private:
    struct Entry {
        std::uint32_t Message;
        std::int64_t Due;
    };
    // Moves what was sent into Waiting, handing Now messages (and what came
    // before them) to `apply`.
    template <class Apply> void Drain(Apply& apply);

    // Ring from the sender: Head is written by the renderer, Tail by the sender.
    std::vector<Entry> Ring;
    std::atomic<std::size_t> Head{0}, Tail{0};
    // Taken from the ring, not yet due: sorted by due time, stable.
    std::vector<Entry> Waiting;
    std::size_t WaitingCount = 0;
};

template <class Apply> void TDueEventQueue::Drain(Apply& apply)
{
    std::size_t head = Head.load(std::memory_order_relaxed);
    const std::size_t tail = Tail.load(std::memory_order_acquire);
    for (; head != tail; head = (head + 1) % Ring.size()) {
        const Entry e = Ring[head];
        if (e.Due == Now) {
            for (std::size_t i = 0; i < WaitingCount; ++i)
                apply(Waiting[i].Message);
            WaitingCount = 0;
            apply(e.Message);
            continue;
        }
        if (WaitingCount == Waiting.size()) {
            // Full (the renderer stalled): the earliest goes out early.
            apply(Waiting[0].Message);
            for (std::size_t i = 1; i < WaitingCount; ++i)
                Waiting[i - 1] = Waiting[i];
            --WaitingCount;
        }
        // Insertion from the back: messages mostly arrive in due order.
        std::size_t i = WaitingCount;
        while (i > 0 && Waiting[i - 1].Due > e.Due) {
            Waiting[i] = Waiting[i - 1];
            --i;
        }
        Waiting[i] = e;
        ++WaitingCount;
    }
    Head.store(head, std::memory_order_release);
}

template <class Apply> void TDueEventQueue::TakeDue(std::int64_t until, Apply&& apply)
{
    Drain(apply);
    std::size_t taken = 0;
    while (taken < WaitingCount && Waiting[taken].Due <= until)
        apply(Waiting[taken++].Message);
    if (taken == 0)
        return;
    for (std::size_t i = taken; i < WaitingCount; ++i)
        Waiting[i - taken] = Waiting[i];
    WaitingCount -= taken;
}

} // namespace tirilo
