#include "backends/FluidSynthLibrary.h"

#include "backends/FluidSynthApi.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace tirilo {
namespace {

// Debian 12's libfluidsynth3; the functions of FluidSynthApi.h have its
// signatures.
constexpr const char* LibraryName = "libfluidsynth.so.3";

template <class F> void Resolve(void* handle, const char* name, F& slot, std::string& error)
{
    slot = reinterpret_cast<F>(dlsym(handle, name));
    if (!slot && error.empty())
        error = std::string(LibraryName) + " lacks " + name;
}

TFluidSynthApi Open()
{
    TFluidSynthApi api;
    api.handle = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!api.handle) {
        const char* why = dlerror();
        api.error = why ? why : std::string(LibraryName) + " could not be opened";
    } else {
        decltype(&::fluid_set_log_function) setLog = nullptr;
        Resolve(api.handle, "fluid_set_log_function", setLog, api.error);
#define TIRILO_RESOLVE(R, f, params, args) Resolve(api.handle, #f, api.f, api.error);
        TIRILO_FLUID_FUNCTIONS(TIRILO_RESOLVE)
#undef TIRILO_RESOLVE
        if (!api.error.empty()) {
            // A library without every function is treated as none at all.
            const std::string error = api.error;
            dlclose(api.handle);
            api = TFluidSynthApi{};
            api.error = error;
        } else {
            // FluidSynth reports to stderr by default; the device's result
            // codes carry what matters.
            for (int level = 0; level < LAST_LOG_LEVEL; ++level)
                setLog(level, nullptr, nullptr);
        }
    }
    if (!api.error.empty())
        // The device then fails to open, which shows no box; the terminal
        // learns why.
        std::fprintf(stderr, "tirilo: the built-in synthesizer is unavailable: %s\n", api.error.c_str());
    return api;
}

} // namespace

const TFluidSynthApi& FluidSynth()
{
    static const TFluidSynthApi api = Open();
    return api;
}

TFluidSynthPreload::TFluidSynthPreload() : thread_([] { FluidSynth(); }) {}

TFluidSynthPreload::~TFluidSynthPreload()
{
    thread_.join();
}

std::string FluidSynthLibraryError()
{
    return FluidSynth().error;
}

} // namespace tirilo
