#pragma once
// The sender of a voice message (an Opus file).

#include "chat/engine/SenderItem.h"
#include "chat/engine/UploadOperation.h"

namespace lumoro {

class AudioSenderItem : public SenderItem {
public:
    // The duration read from the Opus file (0 when it cannot be read); not saved.
    static std::shared_ptr<AudioSenderItem> initWithPath(const std::string& path,
                                                         std::shared_ptr<TL_conversation> dialog);

    std::shared_ptr<UploadOperation> operation() const;

    // Copies the file to exports/<randomId>.mp3 (once), saves the message and
    // uploads it (type 3); on completion the media request is dropped.
    void performRequest() override;

private:
    mutable std::mutex operationMutex_;
    std::shared_ptr<UploadOperation> operation_;
};

// The duration of an Opus file in seconds (with its fraction); 0 when it cannot be read.
double opusDuration(const std::string& path);

}  // namespace lumoro
