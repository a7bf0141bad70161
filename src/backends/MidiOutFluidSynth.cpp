#include "backends/MidiOutFluidSynth.h"

#include "backends/AudioOutputs.h"
#include "backends/SynthEngine.h"
#include "backends/SynthTime.h"
#include "midiout/MidiFacts.h"

#include <chrono>
#include <cstdio>

namespace tirilo {

namespace {

// How long a wake waits for the output to run with its time known.
constexpr std::chrono::milliseconds WakeTimeout{250};

} // namespace

// The device's side: running status, the output's wakes and failures, and
// what the device tells of itself; the engine does the rest.
class TMidiOutFluidSynth::Port : public IMidiOutPort {
public:
    Port(TMidiOutFluidSynth& owner, MidiOutDoneCallback done)
        : owner_(&owner), done_(std::move(done)), engine_(owner.soundFont_)
    {
    }
    ~Port() override { Shut(); }

    // Unless the owner loads later, waits for the synthesizer.
    MidiOutResult Start()
    {
        if (MidiOutResult r = engine_.Load(GainFor(owner_->volume_), !owner_->loadLater_))
            return r;
        output_ = OpenAudioOutput({engine_, synthtime::SampleRate, "Tirilo", owner_->wavPath_, owner_->openedBefore_});
        if (!output_.Output) {
            if (owner_->verbose_)
                std::fprintf(stderr, "tirilo: %s\n", output_.Passed.c_str());
            engine_.Unload();
            return output_.Result;
        }
        engine_.SetOutputDelay(output_.Output->BufferNs());
        opened_ = true;
        return MidiOutOk;
    }

    MidiOutResult Close() override
    {
        if (!opened_)
            return MidiOutErrInvalidHandle;
        Shut();
        return MidiOutOk;
    }

    MidiOutResult ShortMsg(std::uint32_t message) override { return Send(message, nullptr); }

    MidiOutResult ShortMsgAt(std::uint32_t message, double dueMs) override { return Send(message, &dueMs); }

    // Sending thread.
    void SetTimeline(double startMs, double msPerTick) override
    {
        if (!opened_)
            return;
        engine_.SetTimeline(startMs, msPerTick);
        // For measuring what is heard against what was due (bench/live_sound.py).
        if (owner_->verbose_)
            std::fprintf(stderr, "tirilo: time line from %.3f ms of the tick clock, %.6f ms per tick\n", startMs,
                         msPerTick);
    }

    MidiOutResult Wake() override
    {
        if (!opened_)
            return MidiOutErrInvalidHandle;
        engine_.Woken();
        IAudioOutput& out = *output_.Output;
        // An output that has just opened runs before its time is known: it
        // is waited for too, so that a time line given next is kept.
        if ((out.Resting() || out.Failed() || !engine_.TimeKnown()) && !out.Start(WakeTimeout) && out.Failed())
            return output_.Kind->Gone;
        if (owner_->verbose_)
            std::fprintf(stderr, "tirilo: %s\n", Status().c_str());
        return MidiOutOk;
    }

    double OutputDelayMs() const override { return engine_.DelayMs(); }

    std::string Status() const override { return AudioOutputStatus(output_, engine_.DelayMs()); }

    MidiOutResult LongMsg(MidiOutHeader& header) override
    {
        if (MidiOutResult r = Usable())
            return r;
        if (MidiOutResult r = BeginLongMsg(header))
            return r;
        // FluidSynth takes the bytes between F0 and F7.
        const std::uint8_t* data = header.Data;
        std::size_t length = header.BufferLength;
        if (length > 0 && data[0] == Midi::SysEx) {
            ++data;
            --length;
        }
        if (length > 0 && data[length - 1] == Midi::EndOfSysEx)
            --length;
        engine_.SysEx(data, length);
        FinishLongMsg(header, done_);
        return MidiOutOk;
    }

    void ApplyVolume(std::uint32_t volume) { engine_.SetGain(GainFor(volume)); }

private:
    // Resolves running status and hands the message to the engine, due at
    // `dueMs` or at once.
    MidiOutResult Send(std::uint32_t message, const double* dueMs)
    {
        if (MidiOutResult r = Usable())
            return r;
        int status = message & 0xFF;
        int data1 = (message >> 8) & 0x7F;
        int data2 = (message >> 16) & 0x7F;
        if (!Midi::IsStatus(status)) { // running status: the message starts with data
            if (runningStatus_ == 0)
                return MidiOutOk;
            data2 = data1;
            data1 = status;
            status = runningStatus_;
        } else if (Midi::IsChannelMessage(status)) {
            runningStatus_ = status;
        } else if (status < Midi::RealTime) {
            runningStatus_ = 0;
        }
        const std::uint32_t resolved = status | (data1 << 8) | (data2 << 16);
        if (dueMs)
            engine_.Send(resolved, *dueMs);
        else
            engine_.SendNow(resolved);
        // A resting output wakes for the message: seen after it is queued,
        // so that an output going to rest meanwhile sees it pending.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        IAudioOutput& out = *output_.Output;
        if (out.Resting() && !out.Failed()) {
            engine_.Woken();
            out.Start(std::chrono::milliseconds{0});
        }
        return MidiOutOk;
    }

    MidiOutResult Usable() const
    {
        if (!opened_)
            return MidiOutErrInvalidHandle;
        if (engine_.LoadFailed())
            return MidiOutErrNoSoundFont;
        if (output_.Output->Failed())
            return output_.Kind->Gone;
        return MidiOutOk;
    }

    void Shut()
    {
        if (output_.Output) {
            if (owner_ && owner_->verbose_)
                std::fprintf(stderr, "tirilo: %s\n", Status().c_str());
            // The load ends first, so that a file output's fade at its
            // close renders with the synthesizer.
            engine_.WaitLoaded();
            output_.Output->Close();
            output_.Output.reset();
        }
        engine_.Unload();
        opened_ = false;
        if (owner_ && owner_->openPort_ == this)
            owner_->openPort_ = nullptr;
        owner_ = nullptr;
    }

    TMidiOutFluidSynth* owner_; // null once closed
    MidiOutDoneCallback done_;
    bool opened_ = false; // between a successful start and Close
    int runningStatus_ = 0; // on the sending thread
    TSynthEngine engine_;
    mutable TChosenOutput output_;
};

TMidiOutFluidSynth::TMidiOutFluidSynth(std::string soundFont, std::string wavPath, bool loadLater, bool verbose)
    : soundFont_(std::move(soundFont)), wavPath_(std::move(wavPath)), loadLater_(loadLater), verbose_(verbose)
{
}

TMidiOutFluidSynth::~TMidiOutFluidSynth()
{
    // An open port outliving us must not call back into freed memory.
    if (openPort_)
        openPort_->Close();
}

MidiOutResult TMidiOutFluidSynth::GetDevCaps(int device, MidiOutCaps& caps)
{
    if (device != 0)
        return MidiOutErrBadDeviceId;
    caps.ProductName = Name;
    return MidiOutOk;
}

MidiOutResult TMidiOutFluidSynth::Open(int device, MidiOutDoneCallback done, std::unique_ptr<IMidiOutPort>& port)
{
    if (device != 0)
        return MidiOutErrBadDeviceId;
    if (openPort_)
        return MidiOutErrAllocated;
    auto p = std::make_unique<Port>(*this, std::move(done));
    if (MidiOutResult r = p->Start())
        return r;
    openPort_ = p.get();
    openedBefore_ = true;
    port = std::move(p);
    return MidiOutOk;
}

MidiOutResult TMidiOutFluidSynth::GetVolume(int device, std::uint32_t& volume)
{
    if (device != 0)
        return MidiOutErrBadDeviceId;
    volume = volume_;
    return MidiOutOk;
}

MidiOutResult TMidiOutFluidSynth::SetVolume(int device, std::uint32_t volume)
{
    if (device != 0)
        return MidiOutErrBadDeviceId;
    volume_ = volume;
    if (openPort_)
        openPort_->ApplyVolume(volume);
    return MidiOutOk;
}

float TMidiOutFluidSynth::GainFor(std::uint32_t volume)
{
    double mean = ((volume & 0xFFFFu) + (volume >> 16)) / 2.0;
    return static_cast<float>(FullGain * mean / 65535.0);
}

} // namespace tirilo
