/*
 * Each port that Open hands out appends its short messages to the one list in the collector, in
 * order of arrival, and Messages reads that list back. Long messages are acknowledged but not
 * kept. A port holds a plain reference to its collector, so the collector must outlive it.
 */
#include "midiout/MidiOutCollector.h"

namespace tirilo {

class TMidiOutCollector::Port : public IMidiOutPort {
public:
    Port(TMidiOutCollector& owner, MidiOutDoneCallback done) : owner_(owner), done_(std::move(done)) {}
    MidiOutResult Close() override { return MidiOutOk; }
    MidiOutResult ShortMsg(std::uint32_t message) override
    {
        owner_.Add({message, -1});
        return MidiOutOk;
    }
    MidiOutResult ShortMsgAt(std::uint32_t message, double dueMs) override
    {
        owner_.Add({message, dueMs});
        return MidiOutOk;
    }
    // A non-zero result from BeginLongMsg goes straight back and the done callback is not called.
    // Otherwise the callback runs on the sender's thread before this returns.
    MidiOutResult LongMsg(MidiOutHeader& header) override
    {
        if (MidiOutResult r = BeginLongMsg(header))
            return r;
        FinishLongMsg(header, done_);
        return MidiOutOk;
    }

private:
    TMidiOutCollector& owner_;
    MidiOutDoneCallback done_;
};

std::vector<TMidiOutCollector::TMessage> TMidiOutCollector::Messages() const
{
    // The copy is complete before the lock is released, so a caller can walk it while ports go on
    // adding.
    std::lock_guard lock(mutex_);
    return messages_;
}

void TMidiOutCollector::Add(TMessage message)
{
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
}

MidiOutResult TMidiOutCollector::GetDevCaps(int device, MidiOutCaps& caps)
{
    if (!Valid(device))
        return MidiOutErrBadDeviceId;
    // Past Valid, a negative number can only be -1, the mapper.
    caps.ProductName = device < 0 ? MidiMapperName : Name;
    return MidiOutOk;
}

MidiOutResult TMidiOutCollector::Open(int device, MidiOutDoneCallback done, std::unique_ptr<IMidiOutPort>& port)
{
    if (!Valid(device))
        return MidiOutErrBadDeviceId;
    port = std::make_unique<Port>(*this, std::move(done));
    return MidiOutOk;
}

MidiOutResult TMidiOutCollector::GetVolume(int device, std::uint32_t& volume)
{
    if (!Valid(device))
        return MidiOutErrBadDeviceId;
    volume = volume_;
    return MidiOutOk;
}

MidiOutResult TMidiOutCollector::SetVolume(int device, std::uint32_t volume)
{
    if (!Valid(device))
        return MidiOutErrBadDeviceId;
    // Device 0 and the mapper share this value; collected messages are not scaled by it.
    volume_ = volume;
    return MidiOutOk;
}

} // namespace tirilo
