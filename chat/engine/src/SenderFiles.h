#pragma once
// What the file senders share: copying a file under its export path.

#include <string>

namespace lumoro::senderfiles {

// The extension of a file name, without its dot; empty when it has none.
std::string extensionOf(const std::string& name);

// Copies `from` to `to` (replacing it) unless they are the same path. False
// when the copy failed (logged without the paths' contents).
bool copyTo(const std::string& from, const std::string& to);

}  // namespace lumoro::senderfiles
