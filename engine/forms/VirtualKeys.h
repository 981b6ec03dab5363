#pragma once
// The engine's key values are the platform's virtual-key codes (letters and digits their ASCII
// code, F1 = 112, Delete = 46 ...); Qt reports its own key codes. This maps between the two and
// turns Qt's keyboard modifiers into the engine's shift state. A shortcut value is the virtual key
// in the low byte plus scShift, scCtrl and scAlt (engine/app/commands/PCommand.h).
#include "engine/foundation/Types3D.h"

#include <QKeySequence>

#include <cstdint>

namespace cvp {

// The virtual key of a Qt key; keypad selects the numeric-pad codes for digits and operators.
// 0 for a key without one.
std::uint16_t VirtualKeyFromQt(int qtKey, bool keypad = false);
// The Qt key of a virtual key (keypad codes give the plain digits and operators); 0 when none.
int QtKeyFromVirtualKey(std::uint16_t vk);
// Shift, Ctrl and Alt of Qt's modifiers.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers mods);
// A shortcut value as a key sequence, and back (0 for a sequence without a virtual key).
QKeySequence KeySequenceFromShortCut(std::uint16_t value);
std::uint16_t ShortCutFromKeySequence(const QKeySequence& seq);

}  // namespace cvp
