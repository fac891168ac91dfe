#pragma once
// Sends the files of one drop into a conversation, in the order dropped:
// images ("png", "tiff", "jpeg", "jpg") as photos unless dropped as
// documents, everything else as documents. Every file is checked before any
// is sent; what cannot be sent is named in an alert after the rest went:
// files of 1 GiB or more in the size alert, and paths that vanished, are no
// regular file (a folder, a FIFO, a device, a dangling link) or cannot be
// read in a second one.

#include <cstdint>
#include <string>
#include <vector>

namespace lumoro {

class ConversationScreen;

class DraggedFilesSender {
public:
    static constexpr uint64_t kMaxFileSize = 1073741824;  // 1 GiB

    enum class Check { Ready, Missing, NotRegular, Unreadable, TooLarge };

    struct Outcome {
        // False when the conversation cannot take messages: nothing was looked at.
        bool accepted = false;
        std::vector<std::string> sent;
        std::vector<std::string> tooLarge;  // file names
        std::vector<std::string> refused;   // file names
    };

    static Check check(const std::string& path);
    static bool isImage(const std::string& path);
    // Nothing when the conversation cannot take messages.
    static Outcome sendDraggedFiles(const std::vector<std::string>& paths, ConversationScreen& screen,
                                    bool asDocument);
};

}  // namespace lumoro
