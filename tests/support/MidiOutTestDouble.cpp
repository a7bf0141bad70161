/*
 * Answers MIDI output calls from lists and switches the test sets, and logs calls that get
 * through. Open hands out a Port that refers back to the double, so the double must outlive its
 * ports. A port logs a message only after its checks pass, so a refused one leaves no record. Held
 * long messages wait in one shared list until FinishLongMessages completes them. One mutex guards
 * the log, the other private lists and the open-port count; it is not recursive, so code holding
 * it must not call Add or IsUnplugged.
 */
#include "support/MidiOutTestDouble.h"

#include <algorithm>

namespace tirilo {

class TMidiOutTestDouble::Port : public IMidiOutPort {
public:
    Port(TMidiOutTestDouble& owner, int device, MidiOutDoneCallback done)
        : owner_(owner), device_(device), done_(std::move(done)) {}
    // A port dropped without a successful Close still gives its count back, but writes no Close
    // record. The closed_ test keeps the count from going down twice.
    ~Port() override
    {
        if (!closed_) {
            std::lock_guard lock(owner_.mutex_);
            --owner_.openPorts_;
        }
    }

    double OutputDelayMs() const override { return owner_.DelayMs; }

    // Every refusal leaves the port open, so the caller can try again, for instance after
    // FinishLongMessages. Close does not go through Check, so a port on an unplugged device can
    // still be closed.
    MidiOutResult Close() override
    {
        if (closed_)
            return MidiOutErrInvalidHandle;
        if (Hits(owner_.Fail.Close, device_))
            return owner_.Fail.Close.Code;
        {
            std::lock_guard lock(owner_.mutex_);
            // Only messages sent through this port block it; those held for another port do not.
            bool held = std::any_of(owner_.heldMessages_.begin(), owner_.heldMessages_.end(),
                                    [this](const Held& h) { return h.From == this; });
            if (held)
                return MidiOutErrStillPlaying;
            --owner_.openPorts_;
        }
        closed_ = true;
        // Add takes the mutex itself, so the block above must have released it.
        owner_.Add({Record::Close, device_});
        return MidiOutOk;
    }

    MidiOutResult ShortMsg(std::uint32_t message) override
    {
        if (MidiOutResult r = Check(owner_.Fail.Short))
            return r;
        owner_.Add({Record::Short, device_, message});
        return MidiOutOk;
    }

    MidiOutResult ShortMsgAt(std::uint32_t message, double dueMs) override
    {
        if (MidiOutResult r = Check(owner_.Fail.Short))
            return r;
        // The Record constructor takes no due time, so it is set afterwards; ShortMsg leaves it at
        // -1.
        Record record{Record::Short, device_, message};
        record.DueMs = dueMs;
        owner_.Add(std::move(record));
        return MidiOutOk;
    }

    // Makes no checks and keeps the line apart from the log, so even a closed port adds an entry.
    void SetTimeline(double startMs, double msPerTick) override
    {
        std::lock_guard lock(owner_.mutex_);
        owner_.timelines_.push_back({device_, startMs, msPerTick});
    }

    // A refusal returns before the base class touches the header.
    MidiOutResult PrepareHeader(MidiOutHeader& header) override
    {
        if (MidiOutResult r = Check(owner_.Fail.Prepare))
            return r;
        return IMidiOutPort::PrepareHeader(header);
    }

    MidiOutResult UnprepareHeader(MidiOutHeader& header) override
    {
        if (MidiOutResult r = Check(owner_.Fail.Unprepare))
            return r;
        return IMidiOutPort::UnprepareHeader(header);
    }

    MidiOutResult LongMsg(MidiOutHeader& header) override
    {
        if (MidiOutResult r = Check(owner_.Fail.Long))
            return r;
        // BeginLongMsg can still refuse the header, and then nothing is logged or held.
        if (MidiOutResult r = BeginLongMsg(header))
            return r;
        // The bytes are copied, so the record stays valid when the caller reuses the buffer. It is
        // written before the message finishes, so a done callback already finds it in the log.
        owner_.Add({Record::Long, device_, 0, std::vector<std::uint8_t>(header.Data, header.Data + header.BufferLength)});
        {
            std::lock_guard lock(owner_.mutex_);
            if (owner_.HoldLongMessages) {
                // Only a pointer to the header is kept, so the header must stay alive until
                // FinishLongMessages has run.
                owner_.heldMessages_.push_back({&header, done_, this});
                return MidiOutOk;
            }
        }
        // Runs without the lock, so the done callback may call the double again.
        FinishLongMsg(header, done_);
        return MidiOutOk;
    }

    // Static, so FinishLongMessages can complete a held message without going through a port
    // object.
    static void Finish(MidiOutHeader& header, const MidiOutDoneCallback& done) { FinishLongMsg(header, done); }

private:
    // The order decides which code wins: a closed port on an unplugged device answers
    // MidiOutErrInvalidHandle, and an unplugged device answers MidiOutErrDeviceGone even if the
    // test also chose a failure.
    MidiOutResult Check(const Failure& f)
    {
        if (closed_)
            return MidiOutErrInvalidHandle;
        if (owner_.IsUnplugged(device_))
            return MidiOutErrDeviceGone;
        if (Hits(f, device_))
            return f.Code;
        return MidiOutOk;
    }

    TMidiOutTestDouble& owner_;
    int device_;
    MidiOutDoneCallback done_;
    bool closed_ = false;
};

TMidiOutTestDouble::TMidiOutTestDouble(std::vector<std::string> names) : Names(std::move(names)) {}

TMidiOutTestDouble::~TMidiOutTestDouble() = default;

void TMidiOutTestDouble::Add(Record r)
{
    std::lock_guard lock(mutex_);
    records_.push_back(std::move(r));
}

std::vector<TMidiOutTestDouble::Record> TMidiOutTestDouble::Log() const
{
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<std::uint32_t> TMidiOutTestDouble::ShortMessages() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::uint32_t> out;
    for (const Record& r : records_)
        if (r.Kind == Record::Short)
            out.push_back(r.Value);
    return out;
}

std::vector<TMidiOutTestDouble::Timeline> TMidiOutTestDouble::Timelines() const
{
    std::lock_guard lock(mutex_);
    return timelines_;
}

void TMidiOutTestDouble::ClearLog()
{
    std::lock_guard lock(mutex_);
    records_.clear();
}

int TMidiOutTestDouble::OpenPorts() const
{
    std::lock_guard lock(mutex_);
    return openPorts_;
}

void TMidiOutTestDouble::Unplug(int device)
{
    std::lock_guard lock(mutex_);
    unplugged_.push_back(device);
}

bool TMidiOutTestDouble::IsUnplugged(int device) const
{
    std::lock_guard lock(mutex_);
    // The mapper counts as device 0, so after Unplug(0) both 0 and -1 are gone.
    int routed = device < 0 ? 0 : device;
    return std::find(unplugged_.begin(), unplugged_.end(), routed) != unplugged_.end();
}

void TMidiOutTestDouble::FinishLongMessages()
{
    std::vector<Held> held;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole list first lets the callbacks run without the lock. A long message sent
        // from a callback while holding is on goes into the emptied list and waits for the next
        // call.
        held.swap(heldMessages_);
    }
    for (Held& h : held)
        Port::Finish(*h.Header, h.Done);
}

std::size_t TMidiOutTestDouble::HeldLongMessages() const
{
    std::lock_guard lock(mutex_);
    return heldMessages_.size();
}

unsigned TMidiOutTestDouble::NumDevs()
{
    return static_cast<unsigned>(Names.size());
}

MidiOutResult TMidiOutTestDouble::GetDevCaps(int device, MidiOutCaps& caps)
{
    if (device < -1 || device >= static_cast<int>(Names.size()))
        return MidiOutErrBadDeviceId;
    if (Hits(Fail.Caps, device))
        return Fail.Caps.Code;
    caps.ProductName = device < 0 ? MapperName : Names[device];
    return MidiOutOk;
}

MidiOutResult TMidiOutTestDouble::Open(int device, MidiOutDoneCallback done, std::unique_ptr<IMidiOutPort>& port)
{
    // With two names -1, 0 and 1 are accepted. The mapper needs at least one name, as it stands
    // for device 0.
    if (device < -1 || device >= static_cast<int>(Names.size()) || (device == -1 && Names.empty()))
        return MidiOutErrBadDeviceId;
    // Hits compares the number as asked for, so a failure set for device 0 does not affect an open
    // of -1.
    if (Hits(Fail.Open, device))
        return Fail.Open.Code;
    if (IsUnplugged(device))
        return MidiOutErrDeviceGone;
    {
        std::lock_guard lock(mutex_);
        // Counted before the port exists, because the port's destructor or Close counts down
        // again.
        ++openPorts_;
    }
    port = std::make_unique<Port>(*this, device, std::move(done));
    Add({Record::Open, device});
    return MidiOutOk;
}

MidiOutResult TMidiOutTestDouble::GetVolume(int device, std::uint32_t& volume)
{
    if (device < -1 || device >= static_cast<int>(Names.size()) || (device == -1 && Names.empty()))
        return MidiOutErrBadDeviceId;
    if (Hits(Fail.GetVolume, device))
        return Fail.GetVolume.Code;
    // Uses find, not the index operator, so that reading a volume adds no entry.
    auto it = Volumes.find(device < 0 ? 0 : device);
    volume = it == Volumes.end() ? 0xFFFFFFFFu : it->second;
    return MidiOutOk;
}

MidiOutResult TMidiOutTestDouble::SetVolume(int device, std::uint32_t volume)
{
    if (device < -1 || device >= static_cast<int>(Names.size()) || (device == -1 && Names.empty()))
        return MidiOutErrBadDeviceId;
    if (Hits(Fail.SetVolume, device))
        return Fail.SetVolume.Code;
    // The mapper shares device 0's entry, while the record keeps the number asked for: a call with
    // -1 stores under 0 and logs -1.
    Volumes[device < 0 ? 0 : device] = volume;
    Add({Record::SetVolume, device, volume});
    return MidiOutOk;
}

} // namespace tirilo
