/*
 * Turns a Qt key press into a main window command in two independent steps: key and modifiers
 * become a virtual key code and a shift mask, and that pair is then looked up. Code 0 matches no
 * command, so a key without a code ends in None.
 */
#include "KeyCommands.h"

namespace tirilo {

std::uint16_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<std::uint16_t>(qtKey);
    // Keypad digits count from 96, so a keypad 5 gives 96 + 5 = 101, which no command matches; the
    // main row's 0 stays 48, which is VK_0.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<std::uint16_t>(keypad ? 96 + (qtKey - Qt::Key_0) : qtKey);
    switch (qtKey) {
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Period: return VK_OEM_PERIOD;
    default: return 0;
    }
}

unsigned ShiftStateOf(Qt::KeyboardModifiers modifiers)
{
    unsigned shift = 0;
    if (modifiers.testFlag(Qt::ShiftModifier))
        shift |= ssShift;
    if (modifiers.testFlag(Qt::AltModifier))
        shift |= ssAlt;
    if (modifiers.testFlag(Qt::ControlModifier))
        shift |= ssCtrl;
    // Sets both bits, so AltGr alone gives 6, which differs from ssAlt, and characters typed with
    // AltGr trigger no command.
    if (modifiers.testFlag(Qt::GroupSwitchModifier))
        shift |= ssAlt | ssCtrl;
    return shift;
}

TKeyCommand KeyCommandOf(std::uint16_t key, unsigned shift)
{
    // Must stand before the test for Alt alone, which would turn the mask 3 (Alt and Shift) away.
    if (shift == (ssAlt | ssShift) && (key == VK_OEM_PLUS || key == VK_ADD))
        return TKeyCommand::Louder;
    if (shift != ssAlt)
        return TKeyCommand::None;
    switch (key) {
    case VK_T: return TKeyCommand::NextDevice;
    case VK_SUBTRACT:
    case VK_OEM_MINUS: return TKeyCommand::Quieter;
    case VK_ADD:
    case VK_OEM_PLUS: return TKeyCommand::Louder;
    case VK_RIGHT: return TKeyCommand::KeyUp;
    case VK_LEFT: return TKeyCommand::KeyDown;
    case VK_UP: return TKeyCommand::Faster;
    case VK_DOWN: return TKeyCommand::Slower;
    case VK_M: return TKeyCommand::MelodyOnOff;
    case VK_W: return TKeyCommand::RepeatOnOff;
    case VK_0: return TKeyCommand::SongsOwn;
    case VK_OEM_PERIOD: return TKeyCommand::SyllableLater;
    case VK_OEM_COMMA: return TKeyCommand::SyllableEarlier;
    default: return TKeyCommand::None;
    }
}

} // namespace tirilo
