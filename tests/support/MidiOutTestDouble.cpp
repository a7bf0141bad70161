#include "support/MidiOutTestDouble.h"

#include <algorithm>

namespace tirilo {

class TMidiOutTestDouble::Port : public IMidiOutPort {
public:
    Port(TMidiOutTestDouble& owner, int device, MidiOutDoneCallback done)
        : Owner(owner), Device(device), Done(std::move(done)) {}
    ~Port() override
    {
        if (!Closed) {
            std::lock_guard lock(Owner.Mutex);
            --Owner.Open_;
        }
    }

    MidiOutResult Close() override
    {
        if (Closed)
            return MidiOutErrInvalidHandle;
        if (Hits(Owner.Fail.Close, Device))
            return Owner.Fail.Close.Code;
        {
            std::lock_guard lock(Owner.Mutex);
            bool held = std::any_of(Owner.HeldMessages.begin(), Owner.HeldMessages.end(),
                                    [this](const Held& h) { return h.From == this; });
            if (held)
                return MidiOutErrStillPlaying;
            --Owner.Open_;
        }
        Closed = true;
        Owner.Add({Record::Close, Device});
        return MidiOutOk;
    }

    MidiOutResult ShortMsg(std::uint32_t message) override
    {
        if (MidiOutResult r = Check(Owner.Fail.Short))
            return r;
        Owner.Add({Record::Short, Device, message});
        return MidiOutOk;
    }

    MidiOutResult PrepareHeader(MidiOutHeader& header) override
    {
        if (MidiOutResult r = Check(Owner.Fail.Prepare))
            return r;
        return IMidiOutPort::PrepareHeader(header);
    }

    MidiOutResult UnprepareHeader(MidiOutHeader& header) override
    {
        if (MidiOutResult r = Check(Owner.Fail.Unprepare))
            return r;
        return IMidiOutPort::UnprepareHeader(header);
    }

    MidiOutResult LongMsg(MidiOutHeader& header) override
    {
        if (MidiOutResult r = Check(Owner.Fail.Long))
            return r;
        if (MidiOutResult r = BeginLongMsg(header))
            return r;
        Owner.Add({Record::Long, Device, 0, std::vector<std::uint8_t>(header.Data, header.Data + header.BufferLength)});
        {
            std::lock_guard lock(Owner.Mutex);
            if (Owner.HoldLongMessages) {
                Owner.HeldMessages.push_back({&header, Done, this});
                return MidiOutOk;
            }
        }
        FinishLongMsg(header, Done);
        return MidiOutOk;
    }

    static void Finish(MidiOutHeader& header, const MidiOutDoneCallback& done) { FinishLongMsg(header, done); }

private:
    MidiOutResult Check(const Failure& f)
    {
        if (Closed)
            return MidiOutErrInvalidHandle;
        if (Owner.IsUnplugged(Device))
            return MidiOutErrDeviceGone;
        if (Hits(f, Device))
            return f.Code;
        return MidiOutOk;
    }

    TMidiOutTestDouble& Owner;
    int Device;
    MidiOutDoneCallback Done;
    bool Closed = false;
};

TMidiOutTestDouble::TMidiOutTestDouble(std::vector<std::string> names) : Names(std::move(names)) {}

TMidiOutTestDouble::~TMidiOutTestDouble() = default;

void TMidiOutTestDouble::Add(Record r)
{
    std::lock_guard lock(Mutex);
    Records.push_back(std::move(r));
}

std::vector<TMidiOutTestDouble::Record> TMidiOutTestDouble::Log() const
{
    std::lock_guard lock(Mutex);
    return Records;
}

std::vector<std::uint32_t> TMidiOutTestDouble::ShortMessages() const
{
    std::lock_guard lock(Mutex);
    std::vector<std::uint32_t> out;
    for (const Record& r : Records)
        if (r.Kind == Record::Short)
            out.push_back(r.Value);
    return out;
}

void TMidiOutTestDouble::ClearLog()
{
    std::lock_guard lock(Mutex);
    Records.clear();
}

int TMidiOutTestDouble::OpenPorts() const
{
    std::lock_guard lock(Mutex);
    return Open_;
}

void TMidiOutTestDouble::Unplug(int device)
{
    std::lock_guard lock(Mutex);
    Unplugged.push_back(device);
}

bool TMidiOutTestDouble::IsUnplugged(int device) const
{
    std::lock_guard lock(Mutex);
    int routed = device < 0 ? 0 : device;
    return std::find(Unplugged.begin(), Unplugged.end(), routed) != Unplugged.end();
}

void TMidiOutTestDouble::FinishLongMessages()
{
    std::vector<Held> held;
    {
        std::lock_guard lock(Mutex);
        held.swap(HeldMessages);
    }
    for (Held& h : held)
        Port::Finish(*h.Header, h.Done);
}

std::size_t TMidiOutTestDouble::HeldLongMessages() const
{
    std::lock_guard lock(Mutex);
    return HeldMessages.size();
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
    if (device < -1 || device >= static_cast<int>(Names.size()) || (device == -1 && Names.empty()))
        return MidiOutErrBadDeviceId;
    if (Hits(Fail.Open, device))
        return Fail.Open.Code;
    if (IsUnplugged(device))
        return MidiOutErrDeviceGone;
    {
        std::lock_guard lock(Mutex);
        ++Open_;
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
    Volumes[device < 0 ? 0 : device] = volume;
    Add({Record::SetVolume, device, volume});
    return MidiOutOk;
}

} // namespace tirilo
