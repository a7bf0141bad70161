#include "backends/FluidSynthLibrary.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <cstdio>
#include <mutex>

namespace tirilo {
namespace {

// Debian 12's libfluidsynth3; the functions below have its signatures.
constexpr const char* LibraryName = "libfluidsynth.so.3";

struct TApi {
    void* handle = nullptr;
    std::string error;
    decltype(&::fluid_set_log_function) setLogFunction = nullptr;
    decltype(&::fluid_free) free = nullptr;
    decltype(&::new_fluid_settings) newSettings = nullptr;
    decltype(&::delete_fluid_settings) deleteSettings = nullptr;
    decltype(&::fluid_settings_setnum) settingsSetnum = nullptr;
    decltype(&::fluid_settings_setint) settingsSetint = nullptr;
    decltype(&::fluid_settings_setstr) settingsSetstr = nullptr;
    decltype(&::fluid_settings_dupstr) settingsDupstr = nullptr;
    decltype(&::new_fluid_synth) newSynth = nullptr;
    decltype(&::delete_fluid_synth) deleteSynth = nullptr;
    decltype(&::fluid_synth_sfload) sfload = nullptr;
    decltype(&::fluid_synth_set_gain) setGain = nullptr;
    decltype(&::fluid_synth_noteon) noteon = nullptr;
    decltype(&::fluid_synth_noteoff) noteoff = nullptr;
    decltype(&::fluid_synth_key_pressure) keyPressure = nullptr;
    decltype(&::fluid_synth_cc) cc = nullptr;
    decltype(&::fluid_synth_program_change) programChange = nullptr;
    decltype(&::fluid_synth_channel_pressure) channelPressure = nullptr;
    decltype(&::fluid_synth_pitch_bend) pitchBend = nullptr;
    decltype(&::fluid_synth_sysex) sysex = nullptr;
    decltype(&::fluid_synth_system_reset) systemReset = nullptr;
    decltype(&::fluid_synth_process) process = nullptr;
    decltype(&::fluid_synth_write_s16) writeS16 = nullptr;
    decltype(&::new_fluid_audio_driver2) newAudioDriver2 = nullptr;
    decltype(&::delete_fluid_audio_driver) deleteAudioDriver = nullptr;
};

// Log handlers asked for before the library opened, set as it opens.
struct TLogRequest {
    bool asked = false;
    fluid_log_function_t function = nullptr;
    void* data = nullptr;
};

std::once_flag openOnce;
TApi api;
std::mutex logMutex;
bool opened = false; // under logMutex
TLogRequest logRequests[LAST_LOG_LEVEL];

template <class F> void Resolve(const char* name, F& slot)
{
    slot = reinterpret_cast<F>(dlsym(api.handle, name));
    if (!slot && api.error.empty())
        api.error = std::string(LibraryName) + " lacks " + name;
}

void Open()
{
    api.handle = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!api.handle) {
        const char* why = dlerror();
        api.error = why ? why : std::string(LibraryName) + " could not be opened";
    } else {
        Resolve("fluid_set_log_function", api.setLogFunction);
        Resolve("fluid_free", api.free);
        Resolve("new_fluid_settings", api.newSettings);
        Resolve("delete_fluid_settings", api.deleteSettings);
        Resolve("fluid_settings_setnum", api.settingsSetnum);
        Resolve("fluid_settings_setint", api.settingsSetint);
        Resolve("fluid_settings_setstr", api.settingsSetstr);
        Resolve("fluid_settings_dupstr", api.settingsDupstr);
        Resolve("new_fluid_synth", api.newSynth);
        Resolve("delete_fluid_synth", api.deleteSynth);
        Resolve("fluid_synth_sfload", api.sfload);
        Resolve("fluid_synth_set_gain", api.setGain);
        Resolve("fluid_synth_noteon", api.noteon);
        Resolve("fluid_synth_noteoff", api.noteoff);
        Resolve("fluid_synth_key_pressure", api.keyPressure);
        Resolve("fluid_synth_cc", api.cc);
        Resolve("fluid_synth_program_change", api.programChange);
        Resolve("fluid_synth_channel_pressure", api.channelPressure);
        Resolve("fluid_synth_pitch_bend", api.pitchBend);
        Resolve("fluid_synth_sysex", api.sysex);
        Resolve("fluid_synth_system_reset", api.systemReset);
        Resolve("fluid_synth_process", api.process);
        Resolve("fluid_synth_write_s16", api.writeS16);
        Resolve("new_fluid_audio_driver2", api.newAudioDriver2);
        Resolve("delete_fluid_audio_driver", api.deleteAudioDriver);
        if (!api.error.empty()) {
            // A library without every function is treated as none at all.
            const std::string error = api.error;
            dlclose(api.handle);
            api = TApi{};
            api.error = error;
        }
    }
    if (!api.error.empty())
        // The device then fails to open, which shows no box; the terminal
        // learns why.
        std::fprintf(stderr, "tirilo: the built-in synthesizer is unavailable: %s\n", api.error.c_str());
    std::lock_guard lock(logMutex);
    if (api.handle)
        for (int level = 0; level < LAST_LOG_LEVEL; ++level)
            if (logRequests[level].asked)
                api.setLogFunction(level, logRequests[level].function, logRequests[level].data);
    opened = true;
}

const TApi& Api()
{
    std::call_once(openOnce, Open);
    return api;
}

} // namespace

TFluidSynthPreload::TFluidSynthPreload() : thread_([] { Api(); }) {}

TFluidSynthPreload::~TFluidSynthPreload()
{
    thread_.join();
}

std::string FluidSynthLibraryError()
{
    return Api().error;
}

} // namespace tirilo

// The functions of the library the songbook calls, each opening the library
// on first use. Without the library the constructors give null and the rest
// fail, as the library's own functions do on bad arguments.
using tirilo::Api;

extern "C" {

fluid_log_function_t fluid_set_log_function(int level, fluid_log_function_t fun, void* data)
{
    if (level < 0 || level >= LAST_LOG_LEVEL)
        return nullptr;
    {
        // Silencing the library must not open it on the caller's thread.
        std::lock_guard lock(tirilo::logMutex);
        if (!tirilo::opened) {
            tirilo::logRequests[level] = {true, fun, data};
            return nullptr;
        }
    }
    const auto& a = Api();
    return a.handle ? a.setLogFunction(level, fun, data) : nullptr;
}

void fluid_free(void* ptr)
{
    if (const auto& a = Api(); a.handle)
        a.free(ptr);
}

fluid_settings_t* new_fluid_settings(void)
{
    const auto& a = Api();
    return a.handle ? a.newSettings() : nullptr;
}

void delete_fluid_settings(fluid_settings_t* settings)
{
    if (const auto& a = Api(); a.handle)
        a.deleteSettings(settings);
}

int fluid_settings_setnum(fluid_settings_t* settings, const char* name, double val)
{
    const auto& a = Api();
    return a.handle ? a.settingsSetnum(settings, name, val) : FLUID_FAILED;
}

int fluid_settings_setint(fluid_settings_t* settings, const char* name, int val)
{
    const auto& a = Api();
    return a.handle ? a.settingsSetint(settings, name, val) : FLUID_FAILED;
}

int fluid_settings_setstr(fluid_settings_t* settings, const char* name, const char* str)
{
    const auto& a = Api();
    return a.handle ? a.settingsSetstr(settings, name, str) : FLUID_FAILED;
}

int fluid_settings_dupstr(fluid_settings_t* settings, const char* name, char** str)
{
    const auto& a = Api();
    return a.handle ? a.settingsDupstr(settings, name, str) : FLUID_FAILED;
}

fluid_synth_t* new_fluid_synth(fluid_settings_t* settings)
{
    const auto& a = Api();
    return a.handle ? a.newSynth(settings) : nullptr;
}

void delete_fluid_synth(fluid_synth_t* synth)
{
    if (const auto& a = Api(); a.handle)
        a.deleteSynth(synth);
}

int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int reset_presets)
{
    const auto& a = Api();
    return a.handle ? a.sfload(synth, filename, reset_presets) : FLUID_FAILED;
}

void fluid_synth_set_gain(fluid_synth_t* synth, float gain)
{
    if (const auto& a = Api(); a.handle)
        a.setGain(synth, gain);
}

int fluid_synth_noteon(fluid_synth_t* synth, int chan, int key, int vel)
{
    const auto& a = Api();
    return a.handle ? a.noteon(synth, chan, key, vel) : FLUID_FAILED;
}

int fluid_synth_noteoff(fluid_synth_t* synth, int chan, int key)
{
    const auto& a = Api();
    return a.handle ? a.noteoff(synth, chan, key) : FLUID_FAILED;
}

int fluid_synth_key_pressure(fluid_synth_t* synth, int chan, int key, int val)
{
    const auto& a = Api();
    return a.handle ? a.keyPressure(synth, chan, key, val) : FLUID_FAILED;
}

int fluid_synth_cc(fluid_synth_t* synth, int chan, int ctrl, int val)
{
    const auto& a = Api();
    return a.handle ? a.cc(synth, chan, ctrl, val) : FLUID_FAILED;
}

int fluid_synth_program_change(fluid_synth_t* synth, int chan, int program)
{
    const auto& a = Api();
    return a.handle ? a.programChange(synth, chan, program) : FLUID_FAILED;
}

int fluid_synth_channel_pressure(fluid_synth_t* synth, int chan, int val)
{
    const auto& a = Api();
    return a.handle ? a.channelPressure(synth, chan, val) : FLUID_FAILED;
}

int fluid_synth_pitch_bend(fluid_synth_t* synth, int chan, int val)
{
    const auto& a = Api();
    return a.handle ? a.pitchBend(synth, chan, val) : FLUID_FAILED;
}

int fluid_synth_sysex(fluid_synth_t* synth, const char* data, int len, char* response, int* response_len,
                      int* handled, int dryrun)
{
    const auto& a = Api();
    return a.handle ? a.sysex(synth, data, len, response, response_len, handled, dryrun) : FLUID_FAILED;
}

int fluid_synth_system_reset(fluid_synth_t* synth)
{
    const auto& a = Api();
    return a.handle ? a.systemReset(synth) : FLUID_FAILED;
}

int fluid_synth_process(fluid_synth_t* synth, int len, int nfx, float* fx[], int nout, float* out[])
{
    const auto& a = Api();
    return a.handle ? a.process(synth, len, nfx, fx, nout, out) : FLUID_FAILED;
}

int fluid_synth_write_s16(fluid_synth_t* synth, int len, void* lout, int loff, int lincr, void* rout, int roff,
                          int rincr)
{
    const auto& a = Api();
    return a.handle ? a.writeS16(synth, len, lout, loff, lincr, rout, roff, rincr) : FLUID_FAILED;
}

fluid_audio_driver_t* new_fluid_audio_driver2(fluid_settings_t* settings, fluid_audio_func_t func, void* data)
{
    const auto& a = Api();
    return a.handle ? a.newAudioDriver2(settings, func, data) : nullptr;
}

void delete_fluid_audio_driver(fluid_audio_driver_t* driver)
{
    if (const auto& a = Api(); a.handle)
        a.deleteAudioDriver(driver);
}

} // extern "C"
