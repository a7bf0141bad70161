#pragma once
// Which SoundFont the built-in synthesizer plays with. Debian's full General
// MIDI set (fluid-soundfont-gm, 141 MB on disk) sounds much better than the
// small one (timgm6mb-soundfont, 6 MB), which the package depends on so
// that there is always one; the synthesizer loads a sample only when a
// channel selects its instrument, so the full set costs memory only for
// the instruments a song uses.
#include <functional>
#include <string>

namespace tirilo {

inline constexpr const char* FullSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
inline constexpr const char* SmallSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// The environment variable that names a SoundFont file explicitly.
inline constexpr const char* SoundFontVariable = "TIRILO_SOUNDFONT";

// `chosen` (the variable's value; null or empty: none) when given, else the
// full set where `exists` finds it, else the small one. An explicit file is
// taken as it is: a missing or foreign one fails when the synthesizer opens,
// which says so on the terminal.
std::string ChooseSoundFont(const char* chosen, const std::function<bool(const std::string&)>& exists);

// The same with $TIRILO_SOUNDFONT and the file system.
std::string ChooseSoundFont();

} // namespace tirilo
