/*
 * Plays MIDI through a FluidSynth synthesizer, either to an audio driver or, when a WAV path is
 * set, into a file at the pace of the clock. Open builds a Port, whose Start creates the settings,
 * the synthesizer with its sound font, and the output in that order; Shut takes them down and
 * frees the device for the next Open. In WAV mode a renderer thread pulls the samples and reports
 * write errors through writeFailed_ under mutex_, while messages go to the synthesizer straight
 * from the caller's thread. The volume belongs to the device and outlasts its ports.
 */
#include "platform/MidiOutFluidSynth.h"

#include <fluidsynth.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace tirilo {

namespace {

// Goes to both the synthesizer and the WAV header; if the two differed, the file would play at the
// wrong pitch.
constexpr int SampleRate = 44100;
// RenderUntil's interleaving is written for two channels, so it must change along with this value.
constexpr int Channels = 2;
// How often the WAV renderer catches up with the clock.
constexpr std::chrono::milliseconds RenderPeriod{5};

// 16-bit stereo PCM WAV file; the sizes in the header are filled in by
// Finish.
class TWavWriter {
public:
    ~TWavWriter() { Finish(); }
    bool Open(const std::string& path)
    {
        file_ = std::fopen(path.c_str(), "wb");
        if (!file_)
            return false;
        std::uint8_t header[44] = {};
        Fill(header, 0);
        // This header has a data size of 0 and reserves the 44 bytes that Finish overwrites.
        ok_ = std::fwrite(header, 1, sizeof header, file_) == sizeof header;
        return ok_;
    }
    void Write(const std::int16_t* samples, std::size_t frames)
    {
        // After a failed write ok_ stays false and later blocks are dropped, so Good keeps
        // reporting the error.
        if (!file_ || !ok_)
            return;
        std::size_t bytes = frames * Channels * sizeof(std::int16_t);
        ok_ = std::fwrite(samples, 1, bytes, file_) == bytes;
        dataBytes_ += bytes;
    }
    bool Good() const { return ok_; }
    // Writes the final sizes and closes the file.
    void Finish()
    {
        // file_ is null before Open and after the first Finish, so Shut and the destructor can
        // both call this.
        if (!file_)
            return;
        std::uint8_t header[44];
        Fill(header, static_cast<std::uint32_t>(dataBytes_));
        if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, file_) != sizeof header)
            ok_ = false;
        if (std::fclose(file_) != 0)
            ok_ = false;
        file_ = nullptr;
    }

private:
    static void Put32(std::uint8_t* p, std::uint32_t v)
    {
        // Low byte first, as WAV requires: 44100 (0xAC44) becomes 44 AC 00 00.
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    static void Put16(std::uint8_t* p, std::uint16_t v)
    {
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
    }
    static void Fill(std::uint8_t* h, std::uint32_t dataBytes)
    {
        const std::uint16_t blockAlign = Channels * 2;
        std::memcpy(h, "RIFF", 4);
        // The RIFF size counts what follows its own field: 1000 frames of 4 bytes give 36 + 4000 =
        // 4036.
        Put32(h + 4, 36 + dataBytes);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        Put32(h + 16, 16);
        Put16(h + 20, 1); // PCM
        Put16(h + 22, Channels);
        Put32(h + 24, SampleRate);
        Put32(h + 28, SampleRate * blockAlign);
        Put16(h + 32, blockAlign);
        Put16(h + 34, 16);
        std::memcpy(h + 36, "data", 4);
        Put32(h + 40, dataBytes);
    }

    std::FILE* file_ = nullptr;
    std::uint64_t dataBytes_ = 0;
    bool ok_ = true;
};

} // namespace

class TMidiOutFluidSynth::Port : public IMidiOutPort {
public:
    Port(TMidiOutFluidSynth& owner, MidiOutDoneCallback done) : owner_(&owner), done_(std::move(done)) {}
    ~Port() override { Shut(); }

    // A failure simply returns. What was created so far stays in the members, and Shut releases it
    // when Open drops the port.
    MidiOutResult Start()
    {
        settings_ = new_fluid_settings();
        if (!settings_)
            return MidiOutErrNoMemory;
        fluid_settings_setnum(settings_, "synth.sample-rate", SampleRate);
        fluid_settings_setnum(settings_, "synth.gain", GainFor(owner_->volume_));
        synth_ = new_fluid_synth(settings_);
        if (!synth_)
            return MidiOutErrNoMemory;
        if (fluid_synth_sfload(synth_, owner_->soundFont_.c_str(), 1) == FLUID_FAILED) {
            // A device that does not open shows no box, so the terminal
            // learns why, with the package to install.
            std::fprintf(stderr, "%s: %s\n", owner_->soundFont_.c_str(), MidiOutErrorText(MidiOutErrNoSoundFont).c_str());
            return MidiOutErrNoSoundFont;
        }
        if (!owner_->wavPath_.empty()) {
            if (!wav_.Open(owner_->wavPath_))
                return MidiOutErrWriteFailed;
            // Must be set before the thread starts, because Render reads it without a lock.
            startTime_ = std::chrono::steady_clock::now();
            renderer_ = std::thread([this] { Render(); });
            return MidiOutOk;
        }
        driver_ = new_fluid_audio_driver(settings_, synth_);
        if (!driver_) {
            // The system's default output may be missing where a sound
            // server still plays.
            char* name = nullptr;
            // The copy in name is ours to free. The retry is skipped when PulseAudio is the driver
            // that has just failed.
            fluid_settings_dupstr(settings_, "audio.driver", &name);
            bool triedPulse = name && std::string(name) == "pulseaudio";
            fluid_free(name);
            if (!triedPulse && fluid_settings_setstr(settings_, "audio.driver", "pulseaudio") == FLUID_OK)
                driver_ = new_fluid_audio_driver(settings_, synth_);
        }
        return driver_ ? MidiOutOk : MidiOutErrNoDriver;
    }

    MidiOutResult Close() override
    {
        // A null synth_ marks a closed port, so a second Close is refused, as are messages sent
        // after the first.
        if (!synth_)
            return MidiOutErrInvalidHandle;
        Shut();
        return MidiOutOk;
    }

    MidiOutResult ShortMsg(std::uint32_t message) override
    {
        if (MidiOutResult r = Usable())
            return r;
        // The bytes are packed from the lowest up: 0x00643C90 is status 0x90 with data 0x3C (key
        // 60) and 0x64 (velocity 100).
        int status = message & 0xFF;
        int data1 = (message >> 8) & 0x7F;
        int data2 = (message >> 16) & 0x7F;
        if (status < 0x80) { // running status: the message starts with data
            if (runningStatus_ == 0)
                return MidiOutOk;
            // The lowest byte was already data, so the values move up one place: after a 0x90
            // message, 0x0000643C becomes status 0x90, data1 0x3C and data2 0x64.
            data2 = data1;
            data1 = status;
            status = runningStatus_;
        } else if (status < 0xF0) {
            runningStatus_ = status;
        } else if (status < 0xF8) {
            // System messages from 0xF0 to 0xF7 cancel running status. Those from 0xF8 up leave it
            // alone, so they may come between two notes that share a status.
            runningStatus_ = 0;
        }
        int channel = status & 0x0F;
        // FluidSynth's own refusals (a note-off for a silent key and the
        // like) are normal MIDI traffic, not device errors.
        switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(synth_, channel, data1); break;
        case 0x90: fluid_synth_noteon(synth_, channel, data1, data2); break;
        case 0xA0: fluid_synth_key_pressure(synth_, channel, data1, data2); break;
        case 0xB0: fluid_synth_cc(synth_, channel, data1, data2); break;
        case 0xC0: fluid_synth_program_change(synth_, channel, data1); break;
        case 0xD0: fluid_synth_channel_pressure(synth_, channel, data1); break;
        // Two 7-bit halves make a 14-bit value, low half first: 0x00 and 0x40 give 8192, the
        // centre position.
        case 0xE0: fluid_synth_pitch_bend(synth_, channel, data1 | (data2 << 7)); break;
        default:
            // Of the system messages only the reset reaches the synthesizer; the others are
            // accepted without effect.
            if (status == 0xFF)
                fluid_synth_system_reset(synth_);
            break;
        }
        return MidiOutOk;
    }

    MidiOutResult LongMsg(MidiOutHeader& header) override
    {
        if (MidiOutResult r = Usable())
            return r;
        if (MidiOutResult r = BeginLongMsg(header))
            return r;
        // FluidSynth takes the bytes between F0 and F7.
        const std::uint8_t* data = header.Data;
        std::size_t length = header.BufferLength;
        // F0 7E 7F 09 01 F7 is passed on as the four bytes 7E 7F 09 01. Either mark may be
        // missing, and a message with nothing between its marks is not passed on.
        if (length > 0 && data[0] == 0xF0) {
            ++data;
            --length;
        }
        if (length > 0 && data[length - 1] == 0xF7)
            --length;
        if (length > 0)
            fluid_synth_sysex(synth_, reinterpret_cast<const char*>(data), static_cast<int>(length), nullptr, nullptr,
                              nullptr, 0);
        // The synthesizer has taken the message before returning.
        FinishLongMsg(header, done_);
        return MidiOutOk;
    }

    void ApplyVolume(std::uint32_t volume)
    {
        if (synth_)
            fluid_synth_set_gain(synth_, GainFor(volume));
    }

private:
    MidiOutResult Usable()
    {
        if (!synth_)
            return MidiOutErrInvalidHandle;
        // The renderer thread writes writeFailed_, so reading it needs the mutex. With an audio
        // driver it stays false.
        std::lock_guard lock(mutex_);
        return writeFailed_ ? MidiOutErrWriteFailed : MidiOutOk;
    }

    // Writes the samples that are due by `until`.
    void RenderUntil(std::chrono::steady_clock::time_point until)
    {
        // The target is counted from startTime_, not from the last call, so rounding does not add
        // up: 5 ms give 220 frames (220.5 cut off) and 10 ms give 441.
        auto due = std::chrono::duration_cast<std::chrono::nanoseconds>(until - startTime_).count();
        std::uint64_t target = static_cast<std::uint64_t>(due) * SampleRate / 1000000000ull;
        std::int16_t buffer[512 * Channels];
        while (frames_ < target) {
            int n = static_cast<int>(std::min<std::uint64_t>(512, target - frames_));
            // Both channels share one buffer: left starts at index 0, right at 1, and each steps
            // by 2, which is the order WAV needs.
            fluid_synth_write_s16(synth_, n, buffer, 0, 2, buffer, 1, 2);
            wav_.Write(buffer, n);
            frames_ += n;
        }
    }

    // The renderer thread: catches up with the clock every RenderPeriod.
    void Render()
    {
        auto next = startTime_;
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            next += RenderPeriod;
            // The predicate ends the wait early once Shut sets stopping_, and makes a spurious
            // wake go back to waiting.
            wake_.wait_until(lock, next, [this] { return stopping_; });
            // Rendering and writing run unlocked, so Usable and Shut need not wait for the disk to
            // get the mutex.
            lock.unlock();
            RenderUntil(std::chrono::steady_clock::now());
            bool good = wav_.Good();
            lock.lock();
            writeFailed_ = !good;
            auto now = std::chrono::steady_clock::now();
            if (next < now - RenderPeriod)
                next = now; // fell behind (machine busy): no burst of catch-up wakes
        }
    }

    void Shut()
    {
        if (renderer_.joinable()) {
            // Taken before the join, so that waiting for the thread does not lengthen the file. If
            // the thread's last pass already went beyond this time, RenderUntil(end) adds nothing.
            auto end = std::chrono::steady_clock::now();
            {
                std::lock_guard lock(mutex_);
                stopping_ = true;
            }
            wake_.notify_all();
            // frames_ and wav_ belong to the renderer thread until this join; only then may this
            // thread render the rest and close the file.
            renderer_.join();
            RenderUntil(end);
            wav_.Finish();
        }
        // The driver draws samples from the synthesizer on its own thread, so it must go first.
        // The settings go last because both were built from them.
        if (driver_) {
            delete_fluid_audio_driver(driver_);
            driver_ = nullptr;
        }
        if (synth_) {
            delete_fluid_synth(synth_);
            synth_ = nullptr;
        }
        if (settings_) {
            delete_fluid_settings(settings_);
            settings_ = nullptr;
        }
        // A port whose Start failed was never entered in openPort_, hence the comparison. With
        // owner_ null afterwards, a repeated Shut, as from the destructor after Close, does
        // nothing.
        if (owner_ && owner_->openPort_ == this)
            owner_->openPort_ = nullptr;
        owner_ = nullptr;
    }

    TMidiOutFluidSynth* owner_; // null once closed
    MidiOutDoneCallback done_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
    int runningStatus_ = 0;

    TWavWriter wav_;
    std::thread renderer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // stopping_ and writeFailed_ pass between the threads and are guarded by mutex_.
    bool stopping_ = false;
    bool writeFailed_ = false;
    std::chrono::steady_clock::time_point startTime_;
    std::uint64_t frames_ = 0; // written to the WAV file
};

TMidiOutFluidSynth::TMidiOutFluidSynth(std::string soundFont, std::string wavPath)
    : soundFont_(std::move(soundFont)), wavPath_(std::move(wavPath))
{
    // FluidSynth reports to stderr by default; the device's result codes
    // carry what matters.
    fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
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
    // The port is registered and handed over only after Start succeeded; on an error the caller's
    // pointer is left as it was.
    openPort_ = p.get();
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
    // Stored even with no port open, since Start reads it for the next one.
    volume_ = volume;
    if (openPort_)
        openPort_->ApplyVolume(volume);
    return MidiOutOk;
}

float TMidiOutFluidSynth::GainFor(std::uint32_t volume)
{
    // The synthesizer has a single gain, so the two 16-bit halves are averaged: 0xFFFFFFFF gives
    // FullGain, and 0xFFFF0000 gives half of it.
    double mean = ((volume & 0xFFFFu) + (volume >> 16)) / 2.0;
    return static_cast<float>(FullGain * mean / 65535.0);
}

} // namespace tirilo
