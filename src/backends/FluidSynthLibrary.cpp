#include "backends/FluidSynthLibrary.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <cstdio>
#include <mutex>
#include <type_traits>

namespace tirilo {
namespace {

// Debian 12's libfluidsynth3; the functions below have its signatures.
constexpr const char* LibraryName = "libfluidsynth.so.3";

// Every function of the library the songbook calls, named once: the table
// declares a pointer of the function's own type in TApi, resolves it by
// the same name, and defines the function itself below (return type,
// name, parameters, the arguments passed on). fluid_set_log_function is
// resolved here but defined by hand: it must not open the library.
#define TIRILO_FLUID_FUNCTIONS(X)                                                                                    \
    X(void, fluid_free, (void* ptr), (ptr))                                                                          \
    X(fluid_settings_t*, new_fluid_settings, (void), ())                                                             \
    X(void, delete_fluid_settings, (fluid_settings_t * settings), (settings))                                        \
    X(int, fluid_settings_setnum, (fluid_settings_t * settings, const char* name, double val), (settings, name, val)) \
    X(int, fluid_settings_setint, (fluid_settings_t * settings, const char* name, int val), (settings, name, val))    \
    X(int, fluid_settings_setstr, (fluid_settings_t * settings, const char* name, const char* str),                  \
      (settings, name, str))                                                                                         \
    X(int, fluid_settings_dupstr, (fluid_settings_t * settings, const char* name, char** str), (settings, name, str)) \
    X(fluid_synth_t*, new_fluid_synth, (fluid_settings_t * settings), (settings))                                    \
    X(void, delete_fluid_synth, (fluid_synth_t * synth), (synth))                                                    \
    X(int, fluid_synth_sfload, (fluid_synth_t * synth, const char* filename, int reset_presets),                     \
      (synth, filename, reset_presets))                                                                              \
    X(void, fluid_synth_set_gain, (fluid_synth_t * synth, float gain), (synth, gain))                                \
    X(int, fluid_synth_noteon, (fluid_synth_t * synth, int chan, int key, int vel), (synth, chan, key, vel))         \
    X(int, fluid_synth_noteoff, (fluid_synth_t * synth, int chan, int key), (synth, chan, key))                      \
    X(int, fluid_synth_key_pressure, (fluid_synth_t * synth, int chan, int key, int val), (synth, chan, key, val))   \
    X(int, fluid_synth_cc, (fluid_synth_t * synth, int chan, int ctrl, int val), (synth, chan, ctrl, val))           \
    X(int, fluid_synth_program_change, (fluid_synth_t * synth, int chan, int program), (synth, chan, program))       \
    X(int, fluid_synth_channel_pressure, (fluid_synth_t * synth, int chan, int val), (synth, chan, val))             \
    X(int, fluid_synth_pitch_bend, (fluid_synth_t * synth, int chan, int val), (synth, chan, val))                   \
    X(int, fluid_synth_sysex,                                                                                        \
      (fluid_synth_t * synth, const char* data, int len, char* response, int* response_len, int* handled,            \
       int dryrun),                                                                                                  \
      (synth, data, len, response, response_len, handled, dryrun))                                                   \
    X(int, fluid_synth_system_reset, (fluid_synth_t * synth), (synth))                                               \
    X(int, fluid_synth_get_active_voice_count, (fluid_synth_t * synth), (synth))                                     \
    X(int, fluid_synth_write_float,                                                                                  \
      (fluid_synth_t * synth, int len, void* lout, int loff, int lincr, void* rout, int roff, int rincr),            \
      (synth, len, lout, loff, lincr, rout, roff, rincr))

struct TApi {
    void* handle = nullptr;
    std::string error;
    decltype(&::fluid_set_log_function) fluid_set_log_function = nullptr;
#define TIRILO_DECLARE(R, f, params, args) decltype(&::f) f = nullptr;
    TIRILO_FLUID_FUNCTIONS(TIRILO_DECLARE)
#undef TIRILO_DECLARE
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
        Resolve("fluid_set_log_function", api.fluid_set_log_function);
#define TIRILO_RESOLVE(R, f, params, args) Resolve(#f, api.f);
        TIRILO_FLUID_FUNCTIONS(TIRILO_RESOLVE)
#undef TIRILO_RESOLVE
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
                api.fluid_set_log_function(level, logRequests[level].function, logRequests[level].data);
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

namespace tirilo {
// What a function gives without the library: null, a failure, or nothing.
template <class R> R Unavailable()
{
    if constexpr (std::is_pointer_v<R>)
        return nullptr;
    else if constexpr (!std::is_void_v<R>)
        return FLUID_FAILED;
}
} // namespace tirilo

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
    return a.handle ? a.fluid_set_log_function(level, fun, data) : nullptr;
}

#define TIRILO_DEFINE(R, f, params, args)                                                                            \
    R f params                                                                                                       \
    {                                                                                                                \
        const auto& a = Api();                                                                                       \
        if (!a.handle)                                                                                               \
            return tirilo::Unavailable<R>();                                                                         \
        return a.f args;                                                                                             \
    }
TIRILO_FLUID_FUNCTIONS(TIRILO_DEFINE)
#undef TIRILO_DEFINE

} // extern "C"
