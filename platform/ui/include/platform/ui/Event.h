#pragma once
// Mouse, key and scroll events, with the key codes and modifier bits the
// kit's code tests. The Ctrl key sets the Command bit and the Super key the
// Control bit, so shortcuts written for the Command key work with Ctrl.

#include <cstdint>
#include <string>

#include "platform/ui/Geometry.h"

namespace plat {

class Window;
class TrackingArea;

enum class EventType {
    LeftMouseDown,
    LeftMouseUp,
    RightMouseDown,
    RightMouseUp,
    MouseMoved,
    LeftMouseDragged,
    MouseEntered,
    MouseExited,
    CursorUpdate,
    KeyDown,
    KeyUp,
    ScrollWheel,
};

namespace ModifierFlag {
constexpr uint64_t CapsLock = 1u << 16;
constexpr uint64_t Shift = 1u << 17;
constexpr uint64_t Control = 1u << 18;
constexpr uint64_t Option = 1u << 19;
constexpr uint64_t Command = 1u << 20;
constexpr uint64_t NumericPad = 1u << 21;
constexpr uint64_t Function = 1u << 23;
constexpr uint64_t DeviceIndependentMask = 0xffff0000u;
}  // namespace ModifierFlag

namespace KeyCode {
constexpr uint16_t A = 0x00, S = 0x01, D = 0x02, F = 0x03, H = 0x04, G = 0x05, Z = 0x06, X = 0x07, C = 0x08,
                   V = 0x09, B = 0x0B, Q = 0x0C, W = 0x0D, E = 0x0E, R = 0x0F, Y = 0x10, T = 0x11, O = 0x1F,
                   U = 0x20, I = 0x22, P = 0x23, L = 0x25, J = 0x26, K = 0x28, N = 0x2D, M = 0x2E;
constexpr uint16_t Digit1 = 0x12, Digit2 = 0x13, Digit3 = 0x14, Digit4 = 0x15, Digit6 = 0x16, Digit5 = 0x17,
                   Equal = 0x18, Digit9 = 0x19, Digit7 = 0x1A, Minus = 0x1B, Digit8 = 0x1C, Digit0 = 0x1D,
                   RightBracket = 0x1E, LeftBracket = 0x21, Quote = 0x27, Semicolon = 0x29, Backslash = 0x2A,
                   Comma = 0x2B, Slash = 0x2C, Period = 0x2F, Grave = 0x32;
constexpr uint16_t Return = 0x24, Tab = 0x30, Space = 0x31, Delete = 0x33, Escape = 0x35, KeypadEnter = 0x4C,
                   Home = 0x73, PageUp = 0x74, ForwardDelete = 0x75, End = 0x77, PageDown = 0x79,
                   LeftArrow = 0x7B, RightArrow = 0x7C, DownArrow = 0x7D, UpArrow = 0x7E;
constexpr uint16_t F1 = 0x7A, F2 = 0x78, F3 = 0x63, F4 = 0x76, F5 = 0x60, F6 = 0x61, F7 = 0x62, F8 = 0x64,
                   F9 = 0x65, F10 = 0x6D, F11 = 0x67, F12 = 0x6F;
constexpr uint16_t Unknown = 0xFFFF;
}  // namespace KeyCode

struct Event {
    EventType type = EventType::MouseMoved;
    Point locationInWindow;
    uint64_t modifierFlags = 0;
    uint16_t keyCode = KeyCode::Unknown;
    std::string characters;
    std::string charactersIgnoringModifiers;
    int clickCount = 0;
    double scrollDeltaX = 0;
    double scrollDeltaY = 0;
    bool isARepeat = false;
    Window* window = nullptr;
    TrackingArea* trackingArea = nullptr;
};

// Bit 0 the left button, bit 1 the right one, pressed at the moment of the call.
unsigned pressedMouseButtons();

}  // namespace plat
