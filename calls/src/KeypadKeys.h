#pragma once
// The twelve keys of the call screens' keypads: the digit, where it sits
// (row 0 at the bottom), its tag and the name of its picture.

namespace lumoro {

struct KeypadKey {
    const char* text;
    int row, column;
    long tag;
    const char* image;
};

// Bottom row first, left to right.
inline constexpr KeypadKey kKeypadKeys[] = {
    {"*", 0, 0, 19, "keypad_asterisk"}, {"0", 0, 1, 20, "keypad_0"}, {"#", 0, 2, 21, "keypad_pound_sign"},
    {"7", 1, 0, 16, "keypad_7"},        {"8", 1, 1, 17, "keypad_8"}, {"9", 1, 2, 18, "keypad_9"},
    {"4", 2, 0, 13, "keypad_4"},        {"5", 2, 1, 14, "keypad_5"}, {"6", 2, 2, 15, "keypad_6"},
    {"1", 3, 0, 10, "keypad_1"},        {"2", 3, 1, 11, "keypad_2"}, {"3", 3, 2, 12, "keypad_3"},
};

}  // namespace lumoro
