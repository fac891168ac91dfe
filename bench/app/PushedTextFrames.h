#pragma once
// Push-socket frames as the chat service sends colleagues' texts to alice:
// the kinds a day brings, with the bad ones a server or peer may send
// (64 KiB texts, invalid UTF-8, a message type nobody knows).

#include <string>

namespace benchapp {

// A frame carrying a text from `from` to `to`; `type` overrides its message type.
std::string pushedText(const std::string& from, const std::string& to, const std::string& words,
                       const std::string& localId, const char* type = nullptr);

// The `index`th frame of a mixed stream to `to`, from 50 colleagues: one in
// 100 a 64 KiB text, one in 40 invalid UTF-8, one in 30 of an unknown type,
// the rest short texts; `stream` keeps the local ids of streams apart.
std::string mixedPushedText(const std::string& to, const std::string& stream, int index);

}  // namespace benchapp
