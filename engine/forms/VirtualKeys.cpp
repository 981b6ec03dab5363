/*
 * Translates key codes in both directions and builds shortcut values on top of that. Ranges with a
 * fixed offset (letters, digits, function keys, pad digits) are computed, and the rest is looked
 * up in two tables, scanned from the start. The two shortcut functions go through the key
 * functions and treat their 0 as "no key", which ends in an empty result.
 */
#include "engine/forms/VirtualKeys.h"

#include "engine/app/commands/PCommand.h"

#include <array>
#include <utility>

namespace cvp {

namespace {

// Keys whose virtual code is not their ASCII code.
constexpr std::array<std::pair<int, std::uint16_t>, 44> KeyTable{{
    {Qt::Key_Backspace, 8},     {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},       {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},        {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},      {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},        {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},       {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},       {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},          {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},         {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},        {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},        {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},       {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},     {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 0xBA},  {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},       {Qt::Key_Comma, 0xBC},
    {Qt::Key_Minus, 0xBD},      {Qt::Key_Period, 0xBE},
    {Qt::Key_Slash, 0xBF},      {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},  {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE}, {Qt::Key_Colon, 0xBA},
    {Qt::Key_Less, 0xBC},       {Qt::Key_Greater, 0xBE},
    {Qt::Key_Question, 0xBF},   {Qt::Key_Underscore, 0xBD},
}};

// The numeric pad: 0x60 + digit, then * + - . /.
constexpr std::array<std::pair<int, std::uint16_t>, 5> PadTable{{
    {Qt::Key_Asterisk, 0x6A},
    {Qt::Key_Plus, 0x6B},
    {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},
    {Qt::Key_Slash, 0x6F},
}};

}  // namespace

// The pad is tried first because operators stand in both tables: plus gives 0x6B from the pad and
// 0xBB otherwise. Pad digit 5 gives 0x60 + 5 = 0x65. A pad key that PadTable lacks, such as Enter,
// falls through to KeyTable and gives 13.
std::uint16_t VirtualKeyFromQt(int qtKey, bool keypad) {
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<std::uint16_t>(0x60 + (qtKey - Qt::Key_0));
        for (const auto& [q, vk] : PadTable)
            if (q == qtKey) return vk;
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<std::uint16_t>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<std::uint16_t>(112 + (qtKey - Qt::Key_F1));
    for (const auto& [q, vk] : KeyTable)
        if (q == qtKey) return vk;
    return 0;
}

// Several Qt keys can share one code, and the first table entry wins, so the order of KeyTable
// matters: 9 gives Key_Tab, not Key_Backtab, and 0xBB gives Key_Equal, not Key_Plus. The pad
// origin is lost on the way back: 0x65 gives Key_5.
int QtKeyFromVirtualKey(std::uint16_t vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
    if (vk >= 0x60 && vk <= 0x69) return Qt::Key_0 + (vk - 0x60);
    if (vk >= 112 && vk <= 135) return Qt::Key_F1 + (vk - 112);
    for (const auto& [q, v] : PadTable)
        if (v == vk) return q;
    for (const auto& [q, v] : KeyTable)
        if (v == vk) return q;
    return 0;
}

// Other modifiers, such as Meta and the keypad flag, are dropped.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers mods) {
    TShiftState s;
    if (mods & Qt::ShiftModifier) s.Include(ssShift);
    if (mods & Qt::ControlModifier) s.Include(ssCtrl);
    if (mods & Qt::AltModifier) s.Include(ssAlt);
    return s;
}

QKeySequence KeySequenceFromShortCut(std::uint16_t value) {
    const int key = QtKeyFromVirtualKey(static_cast<std::uint16_t>(value & 0xFF));
    // Modifiers without a known key give an empty sequence, not a bare modifier.
    if (!key) return {};
    int mods = 0;
    if (value & scShift) mods |= Qt::SHIFT;
    if (value & scCtrl) mods |= Qt::CTRL;
    if (value & scAlt) mods |= Qt::ALT;
    return QKeySequence(key | mods);
}

std::uint16_t ShortCutFromKeySequence(const QKeySequence& seq) {
    if (seq.isEmpty()) return 0;
    // Only the first chord counts: "Ctrl+K, Ctrl+C" becomes the value of Ctrl+K.
    const QKeyCombination c = seq[0];
    const std::uint16_t vk = VirtualKeyFromQt(c.key(), c.keyboardModifiers() & Qt::KeypadModifier);
    if (!vk) return 0;
    return KeyShortCutValue(vk, ShiftStateFromQt(c.keyboardModifiers()));
}

}  // namespace cvp
