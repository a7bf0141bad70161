#pragma once
// The synthesizer library's functions the songbook calls, reached through
// the library opened at run time (FluidSynthLibrary.h says why): each by a
// pointer of the function's own type, resolved by the same name. Only the
// backends see FluidSynth's header.
#include <fluidsynth.h>

#include <string>

namespace tirilo {

// Every function, named once: return type, name, parameters, arguments.
#define TIRILO_FLUID_FUNCTIONS(X)                                                                                    \
    X(fluid_settings_t*, new_fluid_settings, (void), ())                                                             \
    X(void, delete_fluid_settings, (fluid_settings_t * settings), (settings))                                        \
    X(int, fluid_settings_setnum, (fluid_settings_t * settings, const char* name, double val), (settings, name, val)) \
    X(int, fluid_settings_setint, (fluid_settings_t * settings, const char* name, int val), (settings, name, val))    \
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

struct TFluidSynthApi {
    void* handle = nullptr; // null when the library did not open
    std::string error;      // why it did not
#define TIRILO_DECLARE(R, f, params, args) decltype(&::f) f = nullptr;
    TIRILO_FLUID_FUNCTIONS(TIRILO_DECLARE)
#undef TIRILO_DECLARE
};

// The library, opened at the first call (on whichever thread makes it);
// every function null when it did not open.
const TFluidSynthApi& FluidSynth();

} // namespace tirilo
