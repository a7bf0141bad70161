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

constexpr int SampleRate = 44100;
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
        File = std::fopen(path.c_str(), "wb");
        if (!File)
            return false;
        std::uint8_t header[44] = {};
        Fill(header, 0);
        Ok = std::fwrite(header, 1, sizeof header, File) == sizeof header;
        return Ok;
    }
    void Write(const std::int16_t* samples, std::size_t frames)
    {
        if (!File || !Ok)
            return;
        std::size_t bytes = frames * Channels * sizeof(std::int16_t);
        Ok = std::fwrite(samples, 1, bytes, File) == bytes;
        DataBytes += bytes;
    }
    bool Good() const { return Ok; }
    // Writes the final sizes and closes the file.
    void Finish()
    {
        if (!File)
            return;
        std::uint8_t header[44];
        Fill(header, static_cast<std::uint32_t>(DataBytes));
        if (std::fseek(File, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, File) != sizeof header)
            Ok = false;
        if (std::fclose(File) != 0)
            Ok = false;
        File = nullptr;
    }

private:
    static void Put32(std::uint8_t* p, std::uint32_t v)
    {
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

    std::FILE* File = nullptr;
    std::uint64_t DataBytes = 0;
    bool Ok = true;
};

} // namespace

class TMidiOutFluidSynth::Port : public IMidiOutPort {
public:
    Port(TMidiOutFluidSynth& owner, MidiOutDoneCallback done) : Owner(&owner), Done(std::move(done)) {}
    ~Port() override { Shut(); }

    MidiOutResult Start()
    {
        Settings = new_fluid_settings();
        if (!Settings)
            return MidiOutErrNoMemory;
        fluid_settings_setnum(Settings, "synth.sample-rate", SampleRate);
        fluid_settings_setnum(Settings, "synth.gain", GainFor(Owner->Volume));
        Synth = new_fluid_synth(Settings);
        if (!Synth)
            return MidiOutErrNoMemory;
        if (fluid_synth_sfload(Synth, Owner->SoundFont.c_str(), 1) == FLUID_FAILED) {
            // A device that does not open shows no box, so the terminal
            // learns why, with the package to install.
            std::fprintf(stderr, "%s: %s\n", Owner->SoundFont.c_str(), MidiOutErrorText(MidiOutErrNoSoundFont).c_str());
            return MidiOutErrNoSoundFont;
        }
        if (!Owner->WavPath.empty()) {
            if (!Wav.Open(Owner->WavPath))
                return MidiOutErrWriteFailed;
            StartTime = std::chrono::steady_clock::now();
            Renderer = std::thread([this] { Render(); });
            return MidiOutOk;
        }
        Driver = new_fluid_audio_driver(Settings, Synth);
        if (!Driver) {
            // The system's default output may be missing where a sound
            // server still plays.
            char* name = nullptr;
            fluid_settings_dupstr(Settings, "audio.driver", &name);
            bool triedPulse = name && std::string(name) == "pulseaudio";
            fluid_free(name);
            if (!triedPulse && fluid_settings_setstr(Settings, "audio.driver", "pulseaudio") == FLUID_OK)
                Driver = new_fluid_audio_driver(Settings, Synth);
        }
        return Driver ? MidiOutOk : MidiOutErrNoDriver;
    }

    MidiOutResult Close() override
    {
        if (!Synth)
            return MidiOutErrInvalidHandle;
        Shut();
        return MidiOutOk;
    }

    MidiOutResult ShortMsg(std::uint32_t message) override
    {
        if (MidiOutResult r = Usable())
            return r;
        int status = message & 0xFF;
        int data1 = (message >> 8) & 0x7F;
        int data2 = (message >> 16) & 0x7F;
        if (status < 0x80) { // running status: the message starts with data
            if (RunningStatus == 0)
                return MidiOutOk;
            data2 = data1;
            data1 = status;
            status = RunningStatus;
        } else if (status < 0xF0) {
            RunningStatus = status;
        } else if (status < 0xF8) {
            RunningStatus = 0;
        }
        int channel = status & 0x0F;
        // FluidSynth's own refusals (a note-off for a silent key and the
        // like) are normal MIDI traffic, not device errors.
        switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(Synth, channel, data1); break;
        case 0x90: fluid_synth_noteon(Synth, channel, data1, data2); break;
        case 0xA0: fluid_synth_key_pressure(Synth, channel, data1, data2); break;
        case 0xB0: fluid_synth_cc(Synth, channel, data1, data2); break;
        case 0xC0: fluid_synth_program_change(Synth, channel, data1); break;
        case 0xD0: fluid_synth_channel_pressure(Synth, channel, data1); break;
        case 0xE0: fluid_synth_pitch_bend(Synth, channel, data1 | (data2 << 7)); break;
        default:
            if (status == 0xFF)
                fluid_synth_system_reset(Synth);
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
        if (length > 0 && data[0] == 0xF0) {
            ++data;
            --length;
        }
        if (length > 0 && data[length - 1] == 0xF7)
            --length;
        if (length > 0)
            fluid_synth_sysex(Synth, reinterpret_cast<const char*>(data), static_cast<int>(length), nullptr, nullptr,
                              nullptr, 0);
        // The synthesizer has taken the message before returning.
        FinishLongMsg(header, Done);
        return MidiOutOk;
    }

    void ApplyVolume(std::uint32_t volume)
    {
        if (Synth)
            fluid_synth_set_gain(Synth, GainFor(volume));
    }

private:
    MidiOutResult Usable()
    {
        if (!Synth)
            return MidiOutErrInvalidHandle;
        std::lock_guard lock(Mutex);
        return WriteFailed ? MidiOutErrWriteFailed : MidiOutOk;
    }

    // Writes the samples that are due by `until`.
    void RenderUntil(std::chrono::steady_clock::time_point until)
    {
        auto due = std::chrono::duration_cast<std::chrono::nanoseconds>(until - StartTime).count();
        std::uint64_t target = static_cast<std::uint64_t>(due) * SampleRate / 1000000000ull;
        std::int16_t buffer[512 * Channels];
        while (Frames < target) {
            int n = static_cast<int>(std::min<std::uint64_t>(512, target - Frames));
            fluid_synth_write_s16(Synth, n, buffer, 0, 2, buffer, 1, 2);
            Wav.Write(buffer, n);
            Frames += n;
        }
    }

    // The renderer thread: catches up with the clock every RenderPeriod.
    void Render()
    {
        auto next = StartTime;
        std::unique_lock lock(Mutex);
        while (!Stopping) {
            next += RenderPeriod;
            Wake.wait_until(lock, next, [this] { return Stopping; });
            lock.unlock();
            RenderUntil(std::chrono::steady_clock::now());
            bool good = Wav.Good();
            lock.lock();
            WriteFailed = !good;
            auto now = std::chrono::steady_clock::now();
            if (next < now - RenderPeriod)
                next = now; // fell behind (machine busy): no burst of catch-up wakes
        }
    }

    void Shut()
    {
        if (Renderer.joinable()) {
            auto end = std::chrono::steady_clock::now();
            {
                std::lock_guard lock(Mutex);
                Stopping = true;
            }
            Wake.notify_all();
            Renderer.join();
            RenderUntil(end);
            Wav.Finish();
        }
        if (Driver) {
            delete_fluid_audio_driver(Driver);
            Driver = nullptr;
        }
        if (Synth) {
            delete_fluid_synth(Synth);
            Synth = nullptr;
        }
        if (Settings) {
            delete_fluid_settings(Settings);
            Settings = nullptr;
        }
        if (Owner && Owner->OpenPort == this)
            Owner->OpenPort = nullptr;
        Owner = nullptr;
    }

    TMidiOutFluidSynth* Owner; // null once closed
    MidiOutDoneCallback Done;
    fluid_settings_t* Settings = nullptr;
    fluid_synth_t* Synth = nullptr;
    fluid_audio_driver_t* Driver = nullptr;
    int RunningStatus = 0;

    TWavWriter Wav;
    std::thread Renderer;
    std::mutex Mutex;
    std::condition_variable Wake;
    bool Stopping = false;
    bool WriteFailed = false;
    std::chrono::steady_clock::time_point StartTime;
    std::uint64_t Frames = 0; // written to the WAV file
};

TMidiOutFluidSynth::TMidiOutFluidSynth(std::string soundFont, std::string wavPath)
    : SoundFont(std::move(soundFont)), WavPath(std::move(wavPath))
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
    if (OpenPort)
        OpenPort->Close();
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
    if (OpenPort)
        return MidiOutErrAllocated;
    auto p = std::make_unique<Port>(*this, std::move(done));
    if (MidiOutResult r = p->Start())
        return r;
    OpenPort = p.get();
    port = std::move(p);
    return MidiOutOk;
}

MidiOutResult TMidiOutFluidSynth::GetVolume(int device, std::uint32_t& volume)
{
    if (device != 0)
        return MidiOutErrBadDeviceId;
    volume = Volume;
    return MidiOutOk;
}

MidiOutResult TMidiOutFluidSynth::SetVolume(int device, std::uint32_t volume)
{
    if (device != 0)
        return MidiOutErrBadDeviceId;
    Volume = volume;
    if (OpenPort)
        OpenPort->ApplyVolume(volume);
    return MidiOutOk;
}

float TMidiOutFluidSynth::GainFor(std::uint32_t volume)
{
    double mean = ((volume & 0xFFFFu) + (volume >> 16)) / 2.0;
    return static_cast<float>(FullGain * mean / 65535.0);
}

} // namespace tirilo
