#pragma once
// The key commands of the main window held with Alt (TKeyCommand lists
// them). Qt's keys are first turned into the classic virtual key codes and
// shift state (here, in one place), so the commands read the same on every
// layout.
#include <Qt>
#include <cstdint>

class QKeyEvent;

namespace tirilo {

// The keys held with a key press.
enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };

enum : std::uint16_t {
    VK_T = 84,
    VK_SUBTRACT = 109,  // minus on the numeric keypad
    VK_OEM_MINUS = 189, // minus on the main keyboard
    VK_ADD = 107,       // plus on the numeric keypad
    VK_OEM_PLUS = 187,  // the main keyboard's plus key ("=+" on US keyboards)
    // The grown-ups' song keys, with Alt.
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_0 = 48,
    VK_M = 77,
    VK_W = 87,
    // The red syllable's offset, with Alt: no desktop's default binding
    // takes Alt with comma or period (Alt+Shift+arrows move the window to
    // another desktop on Openbox and LXDE).
    VK_OEM_COMMA = 188,
    VK_OEM_PERIOD = 190,
};

// The virtual key code of a Qt key, 0 for keys no command uses. Letters and
// digits keep their codes. Plus is its own key on a German keyboard (Qt
// reports Key_Plus) and Shift+= on a US one, where Alt with the "=" key
// alone is the classic Alt+plus (Key_Equal); both give VK_OEM_PLUS.
std::uint16_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
// Shift, Alt and Ctrl; AltGr (Qt's group switch) counts as Ctrl and Alt.
unsigned ShiftStateOf(Qt::KeyboardModifiers modifiers);

enum class TKeyCommand {
    None, NextDevice, Quieter, Louder,
    // The song's key, tempo, melody and once-more, and all back to the song's own.
    KeyUp, KeyDown, Faster, Slower, MelodyOnOff, RepeatOnOff, SongsOwn,
    // The red syllable waits longer or shorter for the device's sound.
    SyllableLater, SyllableEarlier,
};

// What a key press asks for: only with Alt alone held, but for plus, which
// some layouts type with Shift (Alt+Shift+= on a US keyboard).
TKeyCommand KeyCommandOf(std::uint16_t key, unsigned shift);

// The step of Alt+plus and Alt+minus on each channel (of 65535).
inline constexpr std::uint16_t VolumeStep = 2000;

} // namespace tirilo
