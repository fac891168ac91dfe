// Key codes and modifier bits between Qt and the codes the kit tests.

#include <utility>

#include "Widgets.h"

namespace plat {

namespace {

// Both lookups scan from the top and stop at the first match, so order matters where a code stands
// twice: KeyCode::Tab has Key_Tab before Key_Backtab, and toQtKey therefore answers Key_Tab.
// Backspace pairs with KeyCode::Delete, and Qt's Key_Delete with KeyCode::ForwardDelete.
const std::pair<int, uint16_t> kKeys[] = {
    {Qt::Key_A, KeyCode::A}, {Qt::Key_B, KeyCode::B}, {Qt::Key_C, KeyCode::C}, {Qt::Key_D, KeyCode::D},
    {Qt::Key_E, KeyCode::E}, {Qt::Key_F, KeyCode::F}, {Qt::Key_G, KeyCode::G}, {Qt::Key_H, KeyCode::H},
    {Qt::Key_I, KeyCode::I}, {Qt::Key_J, KeyCode::J}, {Qt::Key_K, KeyCode::K}, {Qt::Key_L, KeyCode::L},
    {Qt::Key_M, KeyCode::M}, {Qt::Key_N, KeyCode::N}, {Qt::Key_O, KeyCode::O}, {Qt::Key_P, KeyCode::P},
    {Qt::Key_Q, KeyCode::Q}, {Qt::Key_R, KeyCode::R}, {Qt::Key_S, KeyCode::S}, {Qt::Key_T, KeyCode::T},
    {Qt::Key_U, KeyCode::U}, {Qt::Key_V, KeyCode::V}, {Qt::Key_W, KeyCode::W}, {Qt::Key_X, KeyCode::X},
    {Qt::Key_Y, KeyCode::Y}, {Qt::Key_Z, KeyCode::Z},
    {Qt::Key_0, KeyCode::Digit0}, {Qt::Key_1, KeyCode::Digit1}, {Qt::Key_2, KeyCode::Digit2},
    {Qt::Key_3, KeyCode::Digit3}, {Qt::Key_4, KeyCode::Digit4}, {Qt::Key_5, KeyCode::Digit5},
    {Qt::Key_6, KeyCode::Digit6}, {Qt::Key_7, KeyCode::Digit7}, {Qt::Key_8, KeyCode::Digit8},
    {Qt::Key_9, KeyCode::Digit9},
    {Qt::Key_Equal, KeyCode::Equal}, {Qt::Key_Minus, KeyCode::Minus}, {Qt::Key_BracketRight, KeyCode::RightBracket},
    {Qt::Key_BracketLeft, KeyCode::LeftBracket}, {Qt::Key_Apostrophe, KeyCode::Quote},
    {Qt::Key_Semicolon, KeyCode::Semicolon}, {Qt::Key_Backslash, KeyCode::Backslash}, {Qt::Key_Comma, KeyCode::Comma},
    {Qt::Key_Slash, KeyCode::Slash}, {Qt::Key_Period, KeyCode::Period}, {Qt::Key_QuoteLeft, KeyCode::Grave},
    {Qt::Key_Return, KeyCode::Return}, {Qt::Key_Enter, KeyCode::KeypadEnter}, {Qt::Key_Tab, KeyCode::Tab},
    {Qt::Key_Space, KeyCode::Space}, {Qt::Key_Backtab, KeyCode::Tab}, {Qt::Key_Backspace, KeyCode::Delete}, {Qt::Key_Escape, KeyCode::Escape},
    {Qt::Key_Delete, KeyCode::ForwardDelete}, {Qt::Key_Home, KeyCode::Home}, {Qt::Key_End, KeyCode::End},
    {Qt::Key_PageUp, KeyCode::PageUp}, {Qt::Key_PageDown, KeyCode::PageDown}, {Qt::Key_Left, KeyCode::LeftArrow},
    {Qt::Key_Right, KeyCode::RightArrow}, {Qt::Key_Down, KeyCode::DownArrow}, {Qt::Key_Up, KeyCode::UpArrow},
    {Qt::Key_F1, KeyCode::F1}, {Qt::Key_F2, KeyCode::F2}, {Qt::Key_F3, KeyCode::F3}, {Qt::Key_F4, KeyCode::F4},
    {Qt::Key_F5, KeyCode::F5}, {Qt::Key_F6, KeyCode::F6}, {Qt::Key_F7, KeyCode::F7}, {Qt::Key_F8, KeyCode::F8},
    {Qt::Key_F9, KeyCode::F9}, {Qt::Key_F10, KeyCode::F10}, {Qt::Key_F11, KeyCode::F11}, {Qt::Key_F12, KeyCode::F12},
};

}  // namespace

// Builds the flags one bit at a time and drops Qt modifiers not tested here. Ctrl+Shift, for
// example, becomes Command | Shift.
uint64_t toModifierFlags(Qt::KeyboardModifiers m) {
    uint64_t flags = 0;
    if (m & Qt::ShiftModifier) flags |= ModifierFlag::Shift;
    // The Ctrl key plays the Command key's part; the Super key the Control key's.
    if (m & Qt::ControlModifier) flags |= ModifierFlag::Command;
    if (m & Qt::MetaModifier) flags |= ModifierFlag::Control;
    if (m & Qt::AltModifier) flags |= ModifierFlag::Option;
    if (m & Qt::KeypadModifier) flags |= ModifierFlag::NumericPad;
    return flags;
}

// Mirrors toModifierFlags and must keep the same crossing of Ctrl and Super: Command | Shift comes
// back as ControlModifier | ShiftModifier. If one of the two functions changed alone, a shortcut
// converted there and back would name another key.
Qt::KeyboardModifiers toQtModifiers(uint64_t flags) {
    Qt::KeyboardModifiers m;
    if (flags & ModifierFlag::Shift) m |= Qt::ShiftModifier;
    if (flags & ModifierFlag::Command) m |= Qt::ControlModifier;
    if (flags & ModifierFlag::Control) m |= Qt::MetaModifier;
    if (flags & ModifierFlag::Option) m |= Qt::AltModifier;
    if (flags & ModifierFlag::NumericPad) m |= Qt::KeypadModifier;
    return m;
}

// The modifiers take no part in the lookup. Qt reports a keypad 5 as Key_5 with KeypadModifier, so
// it gets Digit5 like the key in the main row, and the NumericPad flag from toModifierFlags tells
// them apart. A key that the table lacks gives KeyCode::Unknown.
uint16_t toKeyCode(int qtKey, Qt::KeyboardModifiers) {
    for (const auto& [q, code] : kKeys)
        if (q == qtKey) return code;
    return KeyCode::Unknown;
}

// The way back is not exact for each key: Key_Backtab goes to KeyCode::Tab and returns as Key_Tab.
// A code that the table lacks gives Key_unknown.
int toQtKey(uint16_t keyCode) {
    for (const auto& [q, code] : kKeys)
        if (code == keyCode) return q;
    return Qt::Key_unknown;
}

}  // namespace plat
