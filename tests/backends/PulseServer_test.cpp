// The built-in synthesizer through a real sound server: a private
// PulseAudio (or PipeWire's pulse server where that is the one installed)
// with a null sink, whose monitor the test records. Every note
// must be there once (no crackle adds onsets), placed as FluidSynth's own
// file player places it to within 3 ms, and heard when the device says its
// notes are heard, to within 5 ms. Skipped where no such server can
// be started; every daemon started is stopped at the end.
#include "backends/AlsaPcmOutput.h"
#include "backends/MidiOutFluidSynth.h"
#include "backends/PulseOutput.h"
#include "backends/SynthTime.h"

#include <QFile>
#include <QTemporaryDir>

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <pulse/simple.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tirilo {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr int Rate = synthtime::SampleRate;

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// A program the test runs beside itself, its output into a log file; it
// ends with the test, even when the test is killed.
class TChild {
public:
    ~TChild() { Stop(); }

    // `output`: where its standard output goes, its errors to `log`.
    bool Start(std::vector<std::string> args, std::vector<std::string> env, const std::string& log,
               const std::string& output = "")
    {
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int data = output.empty() ? -1 : open(output.c_str(), O_WRONLY | O_CLOEXEC);
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (out >= 0) {
                dup2(data >= 0 ? data : out, 1);
                dup2(out, 2);
            }
            execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        if (out >= 0)
            close(out);
        if (data >= 0)
            close(data);
        return pid_ > 0;
    }

    // Still running (false once it has ended, and reaped).
    bool Running()
    {
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_)
            pid_ = 0;
        return pid_ > 0;
    }

    // Waits (at most `timeout`) for it to end: its exit status, or -1.
    int Wait(std::chrono::milliseconds timeout)
    {
        int status = 0;
        for (auto until = Clock::now() + timeout; pid_ > 0 && Clock::now() < until; std::this_thread::sleep_for(5ms))
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        Stop();
        return -1;
    }

    void Stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        int status = 0;
        for (auto until = Clock::now() + 3s; Clock::now() < until; std::this_thread::sleep_for(10ms))
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return;
            }
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
};

// Whether `program` is on the PATH of the test's servers.
bool Installed(const std::string& program)
{
    for (const char* dir : {"/usr/bin", "/bin"})
        if (access((std::string(dir) + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

// Runs a program to its end (at most 10 s), its output into `log`; true
// when it ended with 0.
bool RunToEnd(std::vector<std::string> args, const std::vector<std::string>& env, const std::string& log,
              const std::string& output = "")
{
    TChild child;
    if (!child.Start(std::move(args), env, log, output))
        return false;
    return child.Wait(10s) == 0;
}

// A sound server of the test's own: no configuration of the machine, a
// null sink as its default sink, a private runtime folder. PulseAudio where
// it is installed; else, as on a desktop whose PipeWire serves PulseAudio
// clients (pipewire-pulse, which conflicts with pulseaudio), PipeWire with
// pipewire-pulse and WirePlumber on a private D-Bus session. A listener
// records the sink's monitor with a 10 ms latency, as a sound card's period
// keeps a real sink running (an idle null sink otherwise renders in blocks
// of up to two seconds, and a stream that starts waits for the next one).
class TPrivateServer {
public:
    explicit TPrivateServer(const QString& dir) : dir_(dir.toStdString()) {}
    ~TPrivateServer() { Stop(); }

    // False (Why says why) when the server does not come up in 5 s.
    bool Start()
    {
        socket_ = dir_ + "/native";
        env_ = {"HOME=" + dir_,
                "XDG_RUNTIME_DIR=" + dir_,
                "XDG_CONFIG_HOME=" + dir_,
                "PULSE_RUNTIME_PATH=" + dir_,
                "PULSE_STATE_PATH=" + dir_,
                "PULSE_SERVER=" + Address(),
                "PIPEWIRE_RUNTIME_DIR=" + dir_,
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir_ + "/bus",
                "PATH=/usr/bin:/bin"};
        isPipeWire_ = !Installed("pulseaudio");
        const bool pipeWire = isPipeWire_;
        if (pipeWire && !StartPipeWire())
            return false;
        if (!pipeWire && !server_.Start({"pulseaudio", "-n", "--daemonize=no", "--disable-shm=yes",
                                         "--exit-idle-time=-1", "--use-pid-file=no", "--high-priority=yes",
                                         "--realtime=yes", "-L",
                                         "module-native-protocol-unix auth-anonymous=1 socket=" + socket_, "-L",
                                         "module-null-sink sink_name=tirilo rate=44100 channels=2"},
                                        env_, Log())) {
            why_ = "cannot start a process";
            return false;
        }
        for (auto until = Clock::now() + 5s; Clock::now() < until && server_.Running(); std::this_thread::sleep_for(20ms)) {
            if (access(socket_.c_str(), F_OK) != 0)
                continue;
            if (pipeWire && !MakeDefaultSink())
                break;
            if (!listener_.Start({"parec", "--latency-msec=10", "-d", "tirilo.monitor"}, env_, dir_ + "/listener.log",
                                 "/dev/null")) {
                why_ = "parec cannot start";
                break;
            }
            std::this_thread::sleep_for(300ms);
            if (listener_.Running())
                return true;
            why_ = "parec (pulseaudio-utils) is not installed or cannot record";
            break;
        }
        QFile f(QString::fromStdString(Log()));
        if (why_.empty())
            why_ = std::string(pipeWire ? "pipewire-pulse" : "pulseaudio") + " did not start: " +
                   (f.open(QIODevice::ReadOnly) ? f.readAll().left(400).toStdString() : std::string("(no log)"));
        Stop();
        return false;
    }

    // Newest first.
    void Stop()
    {
        listener_.Stop();
        server_.Stop();
        wirePlumber_.Stop();
        pipeWire_.Stop();
        bus_.Stop();
    }

    std::string Address() const { return "unix:" + socket_; }
    const std::string& Why() const { return why_; }
    // PipeWire, not PulseAudio; its private folder, where PipeWire's
    // clients find it.
    bool IsPipeWire() const { return isPipeWire_; }
    const std::string& Dir() const { return dir_; }

private:
    std::string Log() const { return dir_ + "/server.log"; }

    // The bus, PipeWire, WirePlumber and pipewire-pulse as server_.
    bool StartPipeWire()
    {
        for (const char* program : {"pipewire", "pipewire-pulse", "wireplumber", "dbus-daemon", "pactl"})
            if (!Installed(program)) {
                why_ = std::string("neither pulseaudio nor ") + program + " is installed";
                return false;
            }
        const auto waitFor = [](const std::string& path, TChild& child) {
            for (auto until = Clock::now() + 5s; Clock::now() < until && child.Running(); std::this_thread::sleep_for(20ms))
                if (access(path.c_str(), F_OK) == 0)
                    return true;
            return false;
        };
        if (!bus_.Start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + dir_ + "/bus"},
                        env_, Log()) ||
            !waitFor(dir_ + "/bus", bus_)) {
            why_ = "dbus-daemon did not start";
            return false;
        }
        if (!pipeWire_.Start({"pipewire"}, env_, Log()) || !waitFor(dir_ + "/pipewire-0", pipeWire_)) {
            why_ = "pipewire did not start";
            return false;
        }
        // No Bluetooth: its monitor needs logind, and WirePlumber ends
        // where a part of it fails to start.
        std::filesystem::create_directories(dir_ + "/wireplumber/bluetooth.lua.d");
        if (std::FILE* f = std::fopen((dir_ + "/wireplumber/bluetooth.lua.d/80-no-bluetooth.lua").c_str(), "w")) {
            std::fputs("bluez_monitor.enabled = false\n", f);
            std::fclose(f);
        }
        if (!wirePlumber_.Start({"wireplumber"}, env_, Log()) || !server_.Start({"pipewire-pulse"}, env_, Log())) {
            why_ = "cannot start a process";
            return false;
        }
        return true;
    }

    // WirePlumber links new streams to the default sink, once it is ours.
    bool MakeDefaultSink()
    {
        const std::string out = dir_ + "/default-sink";
        if (!RunToEnd({"pactl", "load-module", "module-null-sink", "sink_name=tirilo", "rate=44100", "channels=2"},
                      env_, Log())) {
            why_ = "pipewire-pulse made no null sink";
            return false;
        }
        for (auto until = Clock::now() + 10s; Clock::now() < until; std::this_thread::sleep_for(200ms)) {
            RunToEnd({"pactl", "set-default-sink", "tirilo"}, env_, Log());
            std::FILE* f = std::fopen(out.c_str(), "w");
            if (f)
                std::fclose(f);
            RunToEnd({"pactl", "get-default-sink"}, env_, Log(), out);
            QFile answer(QString::fromStdString(out));
            if (answer.open(QIODevice::ReadOnly) && answer.readAll().trimmed() == "tirilo")
                return true;
        }
        why_ = "the null sink did not become PipeWire's default";
        return false;
    }

    std::string dir_, socket_, why_;
    bool isPipeWire_ = false;
    std::vector<std::string> env_;
    TChild bus_, pipeWire_, wirePlumber_, server_, listener_;
};

// Records the null sink's monitor on a thread of its own, noting for each
// read which steady_clock time the next frame was captured at.
class TMonitorRecording {
public:
    explicit TMonitorRecording(const std::string& server)
    {
        const pa_sample_spec format{PA_SAMPLE_S16LE, Rate, 2};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.fragsize = ReadFrames * 4;
        int error = 0;
        stream_ = pa_simple_new(server.c_str(), "tirilo-test", PA_STREAM_RECORD, "tirilo.monitor", "monitor", &format,
                                nullptr, &attr, &error);
        if (stream_)
            thread_ = std::thread([this] { Run(); });
    }
    ~TMonitorRecording() { Stop(); }
    bool Good() const { return stream_ != nullptr; }

    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (stream_)
            pa_simple_free(stream_);
        stream_ = nullptr;
    }

    // The steady_clock time of frame 0: the median of the reads' own
    // readings (a read that comes late reads late), at the nominal rate.
    std::int64_t FrameZeroNs() const
    {
        std::vector<std::int64_t> at;
        for (const auto& s : stamps_)
            at.push_back(s.CapturedNs - synthtime::FramesToNs(s.Frame));
        std::nth_element(at.begin(), at.begin() + at.size() / 2, at.end());
        return at.empty() ? 0 : at[at.size() / 2];
    }
    const std::vector<std::int16_t>& Samples() const { return samples_; }

private:
    static constexpr int ReadFrames = 441; // 10 ms

    void Run()
    {
        std::int16_t buffer[ReadFrames * 2];
        while (!stop_) {
            int error = 0;
            if (pa_simple_read(stream_, buffer, sizeof buffer, &error) < 0)
                return;
            const std::int64_t now = NowNs();
            const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
            samples_.insert(samples_.end(), buffer, buffer + ReadFrames * 2);
            const std::int64_t frame = static_cast<std::int64_t>(samples_.size() / 2);
            stamps_.push_back({frame, now - static_cast<std::int64_t>(latency) * 1000});
        }
    }

    struct TStamp {
        std::int64_t Frame, CapturedNs;
    };
    pa_simple* stream_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::vector<std::int16_t> samples_;
    std::vector<TStamp> stamps_;
};

// The first frame of each sound that rises above `level` after at least
// `gapFrames` below it.
std::vector<std::int64_t> Onsets(const std::vector<std::int16_t>& s, int level, std::int64_t gapFrames)
{
    std::vector<std::int64_t> onsets;
    std::int64_t lastLoud = -gapFrames;
    for (std::int64_t f = 0; f < static_cast<std::int64_t>(s.size() / 2); ++f) {
        if (std::abs(s[2 * f] + s[2 * f + 1]) <= level)
            continue;
        if (f - lastLoud >= gapFrames)
            onsets.push_back(f);
        lastLoud = f;
    }
    return onsets;
}

// Waits (at most 5 s) until the port's status tells `state`.
bool Shows(IMidiOutPort& port, const char* state)
{
    for (auto until = Clock::now() + 5s; Clock::now() < until; std::this_thread::sleep_for(20ms))
        if (port.Status().find(state) != std::string::npos)
            return true;
    return false;
}

bool Rests(IMidiOutPort& port)
{
    return Shows(port, "resting");
}

class PulseServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(TMidiOutFluidSynth::DefaultSoundFont))
            GTEST_SKIP() << "timgm6mb-soundfont is not installed";
        ASSERT_TRUE(dir_.isValid());
        server_ = std::make_unique<TPrivateServer>(dir_.path());
        if (!server_->Start())
            GTEST_SKIP() << "no private sound server: " << server_->Why();
        // The client library finds the private server by this variable.
        const char* old = std::getenv("PULSE_SERVER");
        if (old)
            oldServer_ = old;
        hadServer_ = old != nullptr;
        setenv("PULSE_SERVER", server_->Address().c_str(), 1);
    }
    void TearDown() override
    {
        if (hadServer_)
            setenv("PULSE_SERVER", oldServer_.c_str(), 1);
        else
            unsetenv("PULSE_SERVER");
        server_.reset();
    }

    QTemporaryDir dir_;
    std::unique_ptr<TPrivateServer> server_;
    std::string oldServer_;
    bool hadServer_ = false;
};

// Side sticks on the song's time line, as the song control sends them, a
// little apart at irregular steps, after the device has rested `rest`
// (in `restState` then) on the output that `output` names.
void PlaysInStepAfter(TPrivateServer& server, std::chrono::milliseconds rest, const char* restState,
                      const char* output = "sound server")
{
    TMonitorRecording recording(server.Address());
    ASSERT_TRUE(recording.Good());
    TMidiOutFluidSynth system;
    std::unique_ptr<IMidiOutPort> port;
    ASSERT_EQ(system.Open(0, nullptr, port), MidiOutOk);
    EXPECT_NE(port->Status().find(output), std::string::npos) << port->Status();
    // The sound font loads on a thread of its own, as the songbook starts it
    // at its first paint, long before a child can choose a song; notes sent
    // before it is there are not the subject here.
    std::this_thread::sleep_for(rest);
    EXPECT_TRUE(Shows(*port, restState)) << port->Status();
    const auto wakeStart = Clock::now();
    ASSERT_EQ(port->Wake(), MidiOutOk);
    const double wakeMs = std::chrono::duration<double, std::milli>(Clock::now() - wakeStart).count();

    const double msPerTick = 500.0 / 96;
    std::vector<std::int64_t> ticks;
    for (std::int64_t t = 0; ticks.size() < 24; t += 29 + static_cast<std::int64_t>(ticks.size() % 5) * 7)
        ticks.push_back(t);
    // The song starts a moment from now on the tick clock, as a clock
    // tick that has just come would start it.
    const std::int64_t startNs = NowNs() + 5000000;
    const double startMs = std::fmod(static_cast<double>(startNs) / 1e6, 4294967296.0);
    port->SetTimeline(startMs, msPerTick);
    // Each note is sent at its due time, a little late, as the clock does.
    double lateSendMs = 0;
    for (std::int64_t tick : ticks) {
        const double dueMs = startMs + tick * msPerTick;
        const std::int64_t sendNs = startNs + std::llround(tick * msPerTick * 1e6) + 3000000;
        std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(sendNs)));
        lateSendMs = std::max(lateSendMs, (NowNs() - sendNs) / 1e6);
        ASSERT_EQ(port->ShortMsgAt(0x7F2599, std::fmod(dueMs, 4294967296.0)), MidiOutOk);
        ASSERT_EQ(port->ShortMsgAt(0x002589, std::fmod(dueMs + 50, 4294967296.0)), MidiOutOk);
    }
    std::this_thread::sleep_for(400ms);
    const double delayMs = port->OutputDelayMs();
    const std::string status = port->Status();
    // Rested again once the sound has died away.
    EXPECT_TRUE(Rests(*port)) << port->Status();
    ASSERT_EQ(port->Close(), MidiOutOk);
    recording.Stop();

    if (const char* dump = std::getenv("TIRILO_TEST_MONITOR_DUMP")) {
        // For a look at a failing run: the raw recording, 16-bit stereo.
        if (std::FILE* f = std::fopen(dump, "wb")) {
            std::fwrite(recording.Samples().data(), 2, recording.Samples().size(), f);
            std::fclose(f);
        }
    }
    // Half a side stick's peak: its attack crosses that within a frame or
    // two, and its tail is below it long before the next note.
    const auto onsets = Onsets(recording.Samples(), 20000, Rate / 20);
    // An underrun drops what comes too late (the time line runs on): on a
    // machine too busy to keep a 17 ms buffer filled nothing here can be
    // measured.
    // So does a note sent later than its block (the clock's 10 ms are
    // allowed for).
    // And a stream that took longer than the wake allows to start, or a
    // machine with more than twice as many runnable tasks as cores.
    double load = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    const bool crowded = load > 2.0 * std::max(1u, std::thread::hardware_concurrency());
    if (status.find("underruns 0,") == std::string::npos || lateSendMs > 10 || wakeMs > 200 || crowded)
        GTEST_SKIP() << "the machine was too busy for a measurement in real time: a note sent " << lateSendMs
                     << " ms late, woken in " << wakeMs << " ms, load " << load << "; " << status;
    std::string heard;
    for (std::int64_t f : onsets)
        heard += " " + std::to_string(f);
    ASSERT_EQ(onsets.size(), ticks.size()) << "every note once, nothing more; " << status << "; onsets at" << heard << "; woken in " << wakeMs << " ms";
    const std::int64_t frameZero = recording.FrameZeroNs();
    std::vector<double> lateMs; // heard against due plus the delay told
    std::vector<double> offMs;  // heard against the file player's place
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const double heardNs = static_cast<double>(frameZero + synthtime::FramesToNs(onsets[i]));
        lateMs.push_back((heardNs - startNs - ticks[i] * msPerTick * 1e6) / 1e6 - delayMs);
        offMs.push_back((heardNs - synthtime::FramesToNs(synthtime::FilePlayerBlock(ticks[i], msPerTick) *
                                                         synthtime::BlockFrames)) /
                        1e6);
    }
    std::vector<double> sortedLate = lateMs;
    std::sort(sortedLate.begin(), sortedLate.end());
    const double medianLate = sortedLate[sortedLate.size() / 2];
    const auto [lo, hi] = std::minmax_element(offMs.begin(), offMs.end());
    std::printf("woken in %.1f ms; delay told %.1f ms; heard %.1f ms after that (median); spread %.2f ms; %s\n", wakeMs, delayMs, medianLate,
                *hi - *lo, status.c_str());
    EXPECT_LE(std::abs(medianLate), 5.0) << status;
    EXPECT_LE(*hi - *lo, 3.0) << status;
}

TEST_F(PulseServer, NotesAreHeardWhenTheDeviceSaysAndWhereTheFilePlayerPutsThem)
{
    PlaysInStepAfter(*server_, 3s, "resting");
}

// The stream is closed after a long rest and made afresh at the wake: the
// first notes are as much in step as after a short rest.
TEST_F(PulseServer, AfterALongRestTheNewStreamPlaysInStep)
{
    PlaysInStepAfter(*server_, std::chrono::milliseconds(TPulseOutput::CloseAfterMs) + 2s, "stream closed");
}

// Whether ALSA's plug-in `name` (pulse, pipewire) is installed.
bool AlsaPlugInInstalled(const std::string& name)
{
    bool plugIn = false;
    std::error_code error;
    const std::string module = "alsa-lib/libasound_module_pcm_" + name + ".so";
    for (const auto& dir : std::filesystem::directory_iterator("/usr/lib", error))
        plugIn = plugIn || std::filesystem::exists(dir.path() / module, error);
    return plugIn;
}

bool AlsaPulsePlugInInstalled()
{
    return AlsaPlugInInstalled("pulse");
}

// An environment variable set for a test, and set back at its end.
class TEnvironment {
public:
    TEnvironment(const char* name, const std::string& value) : name_(name)
    {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (old)
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~TEnvironment()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    TEnvironment(const TEnvironment&) = delete;
    TEnvironment& operator=(const TEnvironment&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// Where no sound server answers the client library, the synthesizer plays
// to ALSA's default device, here the plug-in that ALSA programs take to the
// private server on a machine it serves: ALSA's pulse plug-in to PulseAudio,
// PipeWire's own plug-in (pipewire-alsa) to PipeWire. (ALSA's pulse plug-in
// to PipeWire's pulse server is a route no machine takes by default, and
// its delay is libpulse's guess between the server's reports, which on
// PipeWire 1.4 grows by about a graph cycle over the first two seconds and
// then wanders by 2.5 ms: the notes drift 9-12 ms against each other.)
// Its output tells when its frames are heard while it opens, before the
// synthesizer knows the output's delay: notes sent the moment it is open
// are placed as well as the later ones.
TEST_F(PulseServer, NotesRightAfterOpeningAlsaAreInStep)
{
    const char* plugIn = server_->IsPipeWire() ? "pipewire" : "pulse";
    if (!AlsaPlugInInstalled(plugIn))
        GTEST_SKIP() << "ALSA's " << plugIn << " plug-in ("
                     << (server_->IsPipeWire() ? "pipewire-alsa" : "libasound2-plugins") << ") is not installed";
    const std::string config = dir_.path().toStdString() + "/asound.conf";
    if (std::FILE* f = std::fopen(config.c_str(), "w")) {
        if (server_->IsPipeWire())
            std::fprintf(f, "pcm.!default { type pipewire }\n");
        else
            std::fprintf(f, "pcm.!default { type pulse server \"%s\" }\n", server_->Address().c_str());
        std::fclose(f);
    }
    // PipeWire's plug-in finds the private server by its folder.
    TEnvironment pipeWireDir("PIPEWIRE_RUNTIME_DIR", server_->Dir());
    // ALSA reads its configuration once a process: it is read anew with
    // this one, and with the machine's again at the end (PULSE_SERVER is
    // set back by the fixture).
    struct TAlsaConfig {
        explicit TAlsaConfig(const std::string& path) : variable_("ALSA_CONFIG_PATH", path)
        {
            snd_config_update_free_global();
        }
        ~TAlsaConfig() { snd_config_update_free_global(); }
        TEnvironment variable_;
    } alsaConfig(config);
    setenv("PULSE_SERVER", ("unix:" + dir_.path().toStdString() + "/no-server").c_str(), 1);
    PlaysInStepAfter(*server_, 0ms, "running", "ALSA device");
}

// The server goes away: the device reports it gone (no hang), and plays
// again once a server is back, at the next wake.
TEST_F(PulseServer, ComesBackAfterTheServerRestarts)
{
    TMidiOutFluidSynth system;
    std::unique_ptr<IMidiOutPort> port;
    ASSERT_EQ(system.Open(0, nullptr, port), MidiOutOk);
    ASSERT_EQ(port->Wake(), MidiOutOk);
    ASSERT_EQ(port->ShortMsg(0x7F2599), MidiOutOk);
    server_->Stop();
    MidiOutResult gone = MidiOutOk;
    for (auto until = Clock::now() + 3s; Clock::now() < until && gone == MidiOutOk; std::this_thread::sleep_for(20ms))
        gone = port->ShortMsg(0x002589);
    EXPECT_EQ(gone, MidiOutErrDeviceGone);
    EXPECT_EQ(port->Wake(), MidiOutErrDeviceGone); // no server yet
    ASSERT_TRUE(server_->Start());
    EXPECT_EQ(port->Wake(), MidiOutOk);
    EXPECT_EQ(port->ShortMsg(0x7F2599), MidiOutOk);
    EXPECT_NE(port->Status().find("running"), std::string::npos) << port->Status();
    EXPECT_EQ(port->Close(), MidiOutOk);
}

// ALSA's own output, here through ALSA's pulse plug-in to the private
// server: it tells when its frames are heard, rests when its source says
// so (no frames asked for then), and wakes with its time line started
// afresh.
class TCountingSource : public IAudioSource {
public:
    bool Fill(float* samples, std::size_t frames, std::int64_t heardNs, bool resync) override
    {
        std::fill(samples, samples + frames * 2, 0.0f);
        std::lock_guard lock(mutex_);
        ++fills_;
        if (heardNs != UnknownTime) {
            timed_.push_back({NowNs(), heardNs, resync});
        }
        return keep_.load();
    }
    bool Pending() const override { return false; }

    struct TTimed {
        std::int64_t atNs, heardNs;
        bool resync;
    };
    std::vector<TTimed> Timed()
    {
        std::lock_guard lock(mutex_);
        return timed_;
    }
    int Fills()
    {
        std::lock_guard lock(mutex_);
        return fills_;
    }
    std::atomic<bool> keep_{true};

private:
    std::mutex mutex_;
    int fills_ = 0;
    std::vector<TTimed> timed_;
};

TEST_F(PulseServer, AlsaOutputTellsWhenItIsHeardRestsAndWakes)
{
    if (!AlsaPulsePlugInInstalled())
        GTEST_SKIP() << "ALSA's pulse plug-in (libasound2-plugins) is not installed";
    TCountingSource source;
    TAlsaPcmOutput output(source, Rate, "pulse");
    ASSERT_TRUE(output.Open()) << output.Error();
    EXPECT_GE(output.BufferNs(), synthtime::FramesToNs(TAlsaPcmOutput::PeriodFrames * TAlsaPcmOutput::Periods));
    for (auto until = Clock::now() + 2s; Clock::now() < until && source.Timed().size() < 5;)
        std::this_thread::sleep_for(10ms);
    auto timed = source.Timed();
    ASSERT_GE(timed.size(), 5u);
    EXPECT_TRUE(timed.front().resync);
    for (const auto& t : timed) {
        // Heard after it is written (give or take the thread being
        // preempted between reading the delay and filling), and within the
        // buffer and what the server adds.
        EXPECT_GE(t.heardNs, t.atNs - 20000000);
        EXPECT_LE(t.heardNs - t.atNs, output.BufferNs() + 200000000);
    }

    source.keep_ = false;
    for (auto until = Clock::now() + 2s; Clock::now() < until && !output.Resting();)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(output.Resting());
    const int fills = source.Fills();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(source.Fills(), fills) << "a resting output asks for no frames";
    EXPECT_FALSE(output.Info().Running);

    source.keep_ = true;
    const std::size_t before = source.Timed().size();
    ASSERT_TRUE(output.Start(1s)) << output.Error();
    timed = source.Timed();
    ASSERT_GT(timed.size(), before);
    EXPECT_TRUE(timed[before].resync) << "the time line starts afresh after a rest";
    EXPECT_TRUE(output.Info().Running);
    output.Close();
}

TEST(AlsaPcmOutput, ADeviceThatIsNotThereIsAnErrorNotAHang)
{
    TCountingSource source;
    TAlsaPcmOutput output(source, Rate, "tirilo-no-such-device");
    EXPECT_FALSE(output.Open());
    EXPECT_NE(output.Error().find("does not open"), std::string::npos) << output.Error();
    EXPECT_FALSE(output.Start(100ms));
    EXPECT_EQ(source.Fills(), 0);
}


} // namespace

} // namespace tirilo
