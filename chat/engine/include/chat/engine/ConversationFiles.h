#pragma once
// What the message sender needs of the conversation screen to send a list of
// files: a file as a document, a picture (by path or by its data). Each
// calls `done` on the main queue when the file has gone, so that a list goes
// one file at a time. The conversation screen implements it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumoro {

class ConversationFiles {
public:
    virtual ~ConversationFiles() = default;
    virtual void sendDocument(const std::string& path, std::function<void()> done) = 0;
    virtual void sendImage(const std::optional<std::string>& path, const std::optional<std::string>& imageData,
                           std::function<void()> done) = 0;
};

// What a drop brings: file names, or else picture data.
struct DraggedFiles {
    std::vector<std::string> fileNames;
    std::optional<std::string> imageData;
};

}  // namespace lumoro
