#pragma once
// The synthesizer library is opened at run time instead of being linked: it
// brings some thirty libraries of its own (sound servers, codecs), whose
// loading would otherwise delay every start before the first line of the
// program runs. The backends call its functions through FluidSynth()
// (FluidSynthApi.h), which opens it at the first call.
#include <string>
#include <thread>

namespace tirilo {

// Opens the synthesizer library on a thread of its own while the caller goes
// on; joins it when destroyed. The program starts one once its platform
// plugins are loaded (the library loader serialises opening libraries, so
// this would hold them up).
class TFluidSynthPreload {
public:
    TFluidSynthPreload();
    ~TFluidSynthPreload();
    TFluidSynthPreload(const TFluidSynthPreload&) = delete;
    TFluidSynthPreload& operator=(const TFluidSynthPreload&) = delete;

private:
    std::thread thread_;
};

// Empty once the library opened; else why it did not (the loader's text).
// Opens the library if that was not yet tried.
std::string FluidSynthLibraryError();

} // namespace tirilo
